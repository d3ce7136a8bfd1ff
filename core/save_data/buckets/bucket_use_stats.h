/*
 * Declares the usage counters, times and install versions as one bucket, with SaveBucket
 * registering the keys and supplying the entry name.
 */
#pragma once
// Boot, session and play counters and times.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketUseStats : public SaveBucket<BucketUseStats> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_USE_STATS";

// Only some texts carry the stats_ prefix: BOOT_COUNT is stored as stats_boot_count, but
// TOTAL_NUMBER_OF_PLAYS as total_number_of_plays. The texts share one dictionary with other
// buckets' keys, so a new one must not repeat a text used elsewhere.
#define BUCKET_USE_STATS_KEYS(KEY)                                        \
    KEY(SESSION_COUNT, "stats_session_count")                             \
    KEY(BOOT_COUNT, "stats_boot_count")                                   \
    KEY(INSTALL_TIME, "stats_install_time")                               \
    KEY(SESSION_COUNT_THIS_VERSION, "stats_session_count_this_version")   \
    KEY(BOOT_COUNT_THIS_VERSION, "stats_boot_count_this_version")         \
    KEY(SESSION_FINISHED_TIME_STAMP, "stats_session_finished_time_stamp") \
    KEY(ACCUMULATIVE_SESSION_TIME, "accumulative_session_time")           \
    KEY(TOTAL_NUMBER_OF_PLAYS, "total_number_of_plays")                   \
    KEY(INTERSTITIALS_WATCHED, "interstitials_watched")                   \
    KEY(CURRENT_INSTALL_VERSION, "current_install_version")               \
    KEY(ORIGINAL_INSTALL_VERSION, "original_install_version")
    SAVE_BUCKET_KEYS(BUCKET_USE_STATS_KEYS)
#undef BUCKET_USE_STATS_KEYS
};

}  // namespace SVCore::SaveData
