#pragma once
// Analytics state.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketAnalytics : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS";

    static constexpr const char* SENT_PLAYER_INSTALL_EVENT = "sent_player_install_event";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(SENT_PLAYER_INSTALL_EVENT, *this);
    }
};

}  // namespace SVCore::SaveData
