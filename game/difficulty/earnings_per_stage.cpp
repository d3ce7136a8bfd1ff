#include "game/difficulty/earnings_per_stage.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/utils/single_precision.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/earning_settings.h"

namespace {

using Limits = std::numeric_limits<int32_t>;

// base + multi x count, rounded to float after the product and after the sum, then up.
float RoundedUpEarnings(float base, float multi, float count) {
    const float product = multi * count;
    const float sum = base + product;
    return std::ceil(sum);
}

// A whole float to int: beyond the int range the nearest limit, NaN 0.
int32_t SaturatingInt32(float value) {
    // 2^31 is exact in float; the floats in [-2^31, 2^31) convert without overflow.
    constexpr float TWO_TO_31 = 2147483648.0f;
    if (std::isnan(value)) return 0;
    if (value >= TWO_TO_31) return Limits::max();
    if (value < -TWO_TO_31) return Limits::min();
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t EarningsPerStage::GetEarnings(bool isEndStage, int32_t currentWorld) {
    const auto document = Stelvo::GetGameSettings();
    using Settings = SVGameSettings::GameSettings::GameSettings::EarningSettings;
    std::shared_ptr<const Settings> settings;
    if (document) settings = document->earningSettings;
    if (!settings) settings = std::make_shared<const Settings>();
    if (isEndStage) {
        // w + 1 in 64 bits: the saved world number may be the int maximum.
        const float worlds = static_cast<float>(static_cast<int64_t>(currentWorld) + 1);
        return SaturatingInt32(RoundedUpEarnings(settings->levelBase, settings->levelMulti, worlds));
    }
    const int32_t completed = Stelvo::GetInt(BucketGameplay::COMPLETED_STAGE_COUNT, 1);
    return SaturatingInt32(RoundedUpEarnings(settings->stageBase, settings->stageMulti, static_cast<float>(completed)));
}
