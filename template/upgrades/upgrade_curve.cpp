/*
 * Turns a curve's settings and a level into a price or a benefit, with no state between calls.
 * Cost and Value choose the shape in the same order: manual table, exponential, quadratic, then
 * linear. Both share the helpers for table lookup, power and square; Cost alone turns its float
 * result into whole coins through TruncateToLong, and keeps its linear shape in integers.
 */
#include "template/upgrades/upgrade_curve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/utils/single_precision.h"

namespace SVGameplay {

namespace {

constexpr int64_t LONG_MAX_VALUE = std::numeric_limits<int64_t>::max();
constexpr int64_t LONG_MIN_VALUE = std::numeric_limits<int64_t>::min();

// The double rounded to float; beyond the float range an infinity (said
// outright: the conversion of an out-of-range double is not left to chance).
float ToFloat(double value) {
    // NaN fails both comparisons and passes through the cast as NaN.
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float Power(float base, int32_t exponent) {
    return ToFloat(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

float WholeSquare(int32_t level) {
    // Whole numbers are exact in float only up to 2^24, so large squares are rounded: level 4097
    // gives 16785408, not 16785409.
    const float l = static_cast<float>(level);
    const float square = l * l;
    return std::trunc(square);
}

float ManualEntry(const std::vector<float>& table, int32_t level) {
    // The table must not be empty, or size() - 1 wraps round; both callers check first.
    const std::size_t last = table.size() - 1;
    // The sign is tested before the cast, as -1 cast to size_t would pick the last entry. With
    // three entries, level 7 reads index 2.
    const std::size_t index = level < 0 ? 0 : std::min(static_cast<std::size_t>(level), last);
    return table[index];
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t out = 0;
    // A sum overflows only when both operands have the same sign, so b alone tells the direction.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? LONG_MAX_VALUE : LONG_MIN_VALUE;
    return out;
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) return (a < 0) != (b < 0) ? LONG_MIN_VALUE : LONG_MAX_VALUE;
    return out;
}

}  // namespace

int64_t UpgradeCurve::TruncateToLong(float value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact in float; everything at or above it is out of range.
    constexpr float TWO_TO_63 = 9223372036854775808.0f;
    // Casting an out-of-range float is undefined, hence the tests before the cast; -2^63 itself
    // fits and goes through.
    if (value >= TWO_TO_63) return LONG_MAX_VALUE;
    if (value < -TWO_TO_63) return LONG_MIN_VALUE;
    return static_cast<int64_t>(value);
}

int64_t UpgradeCurve::RoundHalfToEven(float value) {
    if (std::isnan(value)) return 0;
    float whole = std::round(value);  // halves away from zero
    // A tie is halved, rounded and doubled: 2.5 gives 2 x round(1.25) = 2, and 3.5 gives 2 x
    // round(1.75) = 4.
    if (std::fabs(value - std::trunc(value)) == 0.5f) whole = 2.0f * std::round(value * 0.5f);
    return TruncateToLong(whole);
}

int64_t UpgradeCurve::Cost(const UpgradeCost& cost, int32_t level) {
    if (!cost.manualEntry.empty()) return TruncateToLong(ManualEntry(cost.manualEntry, level));
    const float initial = static_cast<float>(cost.initialValue);
    if (cost.exponential) {
        const float power = Power(cost.increaseValue, level);
        const float result = initial * power;
        return TruncateToLong(result);
    }
    if (cost.quadratic) {
        const float product = cost.increaseValue * WholeSquare(level);
        const float result = product + initial;
        return TruncateToLong(result);
    }
    // The step is rounded before it is multiplied: initial 10, increase 2.5 and level 3 give 10 +
    // 3 x 2 = 16.
    const int64_t step = RoundHalfToEven(cost.increaseValue);
    return SaturatingAdd(cost.initialValue, SaturatingMultiply(static_cast<int64_t>(level), step));
}

float UpgradeCurve::Value(const UpgradeValue& value, int32_t level) {
    if (!value.manualEntry.empty()) return ManualEntry(value.manualEntry, level);
    if (value.exponential) {
        const float power = Power(value.increaseValue, level);
        return value.initialValue * power;
    }
    if (value.quadratic) {
        const float product = value.increaseValue * WholeSquare(level);
        return value.initialValue + product;
    }
    // Unlike the linear cost, the increase is not rounded: 10 + 2.5 x 3 gives 17.5.
    const float product = value.increaseValue * static_cast<float>(level);
    return value.initialValue + product;
}

}  // namespace SVGameplay
