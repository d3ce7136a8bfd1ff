/*
 * Names the usage bucket and its eleven value keys, which cover counts, times and install versions
 * and are all gathered in KEYS.
 */
#pragma once
// Boot, session and play counters and times.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketUseStats : public SaveBucket<BucketUseStats> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_USE_STATS";

    static constexpr const char* SESSION_COUNT = "stats_session_count";
    static constexpr const char* BOOT_COUNT = "stats_boot_count";
    static constexpr const char* INSTALL_TIME = "stats_install_time";
    // The per-version counters have keys of their own beside the overall ones, so resetting one
    // set leaves the other untouched.
    static constexpr const char* SESSION_COUNT_THIS_VERSION = "stats_session_count_this_version";
    static constexpr const char* BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    static constexpr const char* SESSION_FINISHED_TIME_STAMP = "stats_session_finished_time_stamp";
    // From here on the strings carry no "stats_" prefix, whereas the six above do; a stored name
    // cannot be derived from its constant by one rule.
    static constexpr const char* ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr const char* TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr const char* INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr const char* CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr const char* ORIGINAL_INSTALL_VERSION = "original_install_version";
    static constexpr std::array KEYS{
        SESSION_COUNT,
        BOOT_COUNT,
        INSTALL_TIME,
        SESSION_COUNT_THIS_VERSION,
        BOOT_COUNT_THIS_VERSION,
        SESSION_FINISHED_TIME_STAMP,
        ACCUMULATIVE_SESSION_TIME,
        TOTAL_NUMBER_OF_PLAYS,
        INTERSTITIALS_WATCHED,
        CURRENT_INSTALL_VERSION,
        ORIGINAL_INSTALL_VERSION,
    };
};

}  // namespace SVCore::SaveData
