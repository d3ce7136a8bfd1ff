#pragma once
// The first scene's source of the game's save buckets: a component that the
// start-up sequence hands to SaveDataManager::Initialise.

#include "core/save_data/save_data_manager.h"
#include "engine/component.h"

namespace SVCore::Interface {

class SaveDataInterface : public Engine::Component, public SVCore::SaveData::SaveDataManager::IDelegate {
public:
    ~SaveDataInterface() override = default;
};

}  // namespace SVCore::Interface
