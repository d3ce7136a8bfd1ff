#pragma once
// The first scene's source of the game's save buckets: the start-up sequence
// hands it to SaveDataManager::Initialise.

#include "core/save_data/save_data_manager.h"

namespace SVCore::Interface {

class SaveDataInterface : public SVCore::SaveData::SaveDataManager::IDelegate {
public:
    ~SaveDataInterface() override = default;
};

}  // namespace SVCore::Interface
