/*
 * Keeps the offer count in the record's own dictionary, so reading and writing share one key and
 * no member duplicates it.
 */
#include "core/analytics/reward_ad_offered_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

RewardAdOfferedSchema::RewardAdOfferedSchema() : OpenSchema(EVENT_NAME) {}

int32_t RewardAdOfferedSchema::OfferedCount() const { return GetDictValue<Keys::AppAdValue, int32_t>(); }

void RewardAdOfferedSchema::SetOfferedCount(int32_t count) { SetDictValue<Keys::AppAdValue>(count); }

}  // namespace SVAnalytics
