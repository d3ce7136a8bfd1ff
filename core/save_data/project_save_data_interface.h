#pragma once
// The game's save buckets: the template modules' values, then the heist game's.

#include <memory>
#include <vector>

#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/save_data/buckets/bucket_gameplay_submodule.h"
#include "core/save_data/save_data_interface.h"

class ProjectSaveDataInterface : public SVCore::Interface::SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<SVCore::SaveData::BucketPtr>& bucketsToAdd) override {
        bucketsToAdd.push_back(std::make_unique<BucketGameplaySubmodule>());
        bucketsToAdd.push_back(std::make_unique<BucketGameplay>());
    }
};
