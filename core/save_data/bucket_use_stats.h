#pragma once
// Boot, session and play counters and times.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketUseStats : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_USE_STATS";

    static constexpr const char* SESSION_COUNT = "stats_session_count";
    static constexpr const char* BOOT_COUNT = "stats_boot_count";
    static constexpr const char* INSTALL_TIME = "stats_install_time";
    static constexpr const char* SESSION_COUNT_THIS_VERSION = "stats_session_count_this_version";
    static constexpr const char* BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    static constexpr const char* SESSION_FINISHED_TIME_STAMP = "stats_session_finished_time_stamp";
    static constexpr const char* ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr const char* TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr const char* INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr const char* CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr const char* ORIGINAL_INSTALL_VERSION = "original_install_version";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(SESSION_COUNT, *this);
        keyBucketDict.Add(BOOT_COUNT, *this);
        keyBucketDict.Add(INSTALL_TIME, *this);
        keyBucketDict.Add(SESSION_COUNT_THIS_VERSION, *this);
        keyBucketDict.Add(BOOT_COUNT_THIS_VERSION, *this);
        keyBucketDict.Add(SESSION_FINISHED_TIME_STAMP, *this);
        keyBucketDict.Add(ACCUMULATIVE_SESSION_TIME, *this);
        keyBucketDict.Add(TOTAL_NUMBER_OF_PLAYS, *this);
        keyBucketDict.Add(INTERSTITIALS_WATCHED, *this);
        keyBucketDict.Add(CURRENT_INSTALL_VERSION, *this);
        keyBucketDict.Add(ORIGINAL_INSTALL_VERSION, *this);
    }
};

}  // namespace SVCore::SaveData
