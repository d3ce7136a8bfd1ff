#pragma once
// RewardAdOfferedSchema: the open record "ad_reward_offered" counting how
// often a rewarded video was offered ("app_ad_value"). It carries no join id.

#include <cstdint>

#include "core/analytics/open_schema.h"

namespace SVAnalytics {

class RewardAdOfferedSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward_offered";

    RewardAdOfferedSchema();
    bool RequiresJoinKey() const override { return false; }

    // 0 while unset.
    int32_t OfferedCount() const;
    void SetOfferedCount(int32_t count);
};

}  // namespace SVAnalytics
