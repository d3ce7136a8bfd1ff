// The upgrade curves in single precision: costs and values of each shape,
// manual tables, caps, and costs beyond the 64-bit range saturating.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "template/upgrades/upgrade_curve.h"
#include "template/upgrades/upgrade_data.h"

namespace {

using SVGameplay::UpgradeCost;
using SVGameplay::UpgradeCurve;
using SVGameplay::UpgradeData;
using SVGameplay::UpgradeLevelCap;
using SVGameplay::UpgradeValue;

// Pins down the numbers the upgrade curves give at a level. The table tests build a cost with
// Curve(), pass it with a level to UpgradeCurve::Cost and compare the resulting integer, while
// UpgradeCurve::Value stays in float. The last two tests put such curves into an UpgradeData,
// where level caps and format strings act on top of them. The tests share no state, so they can
// run in any order.
constexpr int64_t LONG_MAX_VALUE = std::numeric_limits<int64_t>::max();
constexpr int64_t LONG_MIN_VALUE = std::numeric_limits<int64_t>::min();

// Leaves manualEntry untouched, so the two flags pick the shape: neither set means linear, and
// exponential wins when both are set.
UpgradeCost Curve(bool exponential, bool quadratic, int64_t initial, float increase) {
    UpgradeCost c;
    c.exponential = exponential;
    c.quadratic = quadratic;
    c.initialValue = initial;
    c.increaseValue = increase;
    return c;
}

TEST(UpgradeCurveTest, CostsOfEachShape) {
    struct Case {
        const char* name;
        UpgradeCost cost;
        int32_t level;
        int64_t expected;
    };
    // The linear shape rounds its step to a whole number before multiplying, with halves going to
    // the even neighbour: 2.5 becomes 2, so level 4 costs 100 + 2 x 4 = 108, not 110. The other
    // shapes compute in float and drop the fraction of the final result, so 17.6 gives 17.
    const std::vector<Case> cases = {
        {"linear step 49.5 taken as 50", Curve(false, false, 100, 49.5f), 2, 200},
        {"linear step 50.5 taken as 50", Curve(false, false, 100, 50.5f), 2, 200},
        {"linear step 2.5 taken as 2", Curve(false, false, 100, 2.5f), 4, 108},
        {"linear step 3.5 taken as 4", Curve(false, false, 100, 3.5f), 1, 104},
        {"linear level 0", Curve(false, false, 100, 7.0f), 0, 100},
        {"exponential 100 x 1.15^3 = 152.087", Curve(true, false, 100, 1.15f), 3, 152},
        {"exponential wins over quadratic", Curve(true, true, 100, 1.15f), 3, 152},
        {"exponential level 0", Curve(true, false, 250, 1.3f), 0, 250},
        {"quadratic 10 + 2.5 x 9 = 32.5", Curve(false, true, 10, 2.5f), 3, 32},
        // 1.1f x 16 = 17.6000004 in float: 17.
        {"quadratic in float", Curve(false, true, 0, 1.1f), 4, 17},
        // The exponential of the packaged speed curve: 50 x 1.5f^7 = 854.296875.
        {"exponential 50 x 1.5^7", Curve(true, false, 50, 1.5f), 7, 854},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, and the name
    // tells which it was.
    for (const Case& c : cases) EXPECT_EQ(UpgradeCurve::Cost(c.cost, c.level), c.expected) << c.name;
}

// A cost that doesn't fit in int64_t ends at the nearer limit instead of wrapping, and a NaN
// result becomes 0.
TEST(UpgradeCurveTest, CostsBeyondTheRangeSaturate) {
    struct Case {
        const char* name;
        UpgradeCost cost;
        int32_t level;
        int64_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2^63 is one more than the largest int64_t, so level 63 of the doubling curve saturates while
    // level 62 is still exact. An odd exponent keeps the sign of the base, which sends -10 to the
    // lower limit. In the linear rows the product and the sum can each overflow: 1e18 x 100 does
    // so before the addition, (max - 5) + 10 during it. A NaN step counts as 0 there, leaving the
    // initial 100.
    const std::vector<Case> cases = {
        {"huge exponent", Curve(true, false, 100, 10.0f), std::numeric_limits<int32_t>::max(), LONG_MAX_VALUE},
        {"huge exponent, negative base", Curve(true, false, 100, -10.0f), 2147483647, LONG_MIN_VALUE},
        {"float beyond 2^63", Curve(true, false, 1, 2.0f), 63, LONG_MAX_VALUE},
        {"float just below 2^63", Curve(true, false, 1, 2.0f), 62, int64_t{1} << 62},
        {"NaN increase", Curve(true, false, 100, nan), 2, 0},
        {"quadratic beyond the range", Curve(false, true, 0, 1e30f), 100000, LONG_MAX_VALUE},
        {"linear product saturates", Curve(false, false, 0, 1e18f), 100, LONG_MAX_VALUE},
        {"linear sum saturates", Curve(false, false, LONG_MAX_VALUE - 5, 10.0f), 1, LONG_MAX_VALUE},
        {"linear negative saturates", Curve(false, false, 0, -1e18f), 100, LONG_MIN_VALUE},
        {"linear NaN step is 0", Curve(false, false, 100, nan), 5, 100},
        {"linear infinite step", Curve(false, false, 0, std::numeric_limits<float>::infinity()), 1, LONG_MAX_VALUE},
    };
    for (const Case& c : cases) EXPECT_EQ(UpgradeCurve::Cost(c.cost, c.level), c.expected) << c.name;
}

TEST(UpgradeCurveTest, ManualTablesReplaceTheCurveAndHoldTheirLastEntry) {
    UpgradeCost cost = Curve(true, false, 100, 2.0f);
    cost.manualEntry = {10.9f, 20.5f, 30.0f};
    UpgradeValue value;
    // Shorter than the cost table on purpose: at level 2 the value already repeats its last entry
    // while the cost still has one of its own.
    value.manualEntry = {1.5f, 2.5f};
    struct Case {
        int32_t level;
        int64_t cost;
        float value;
    };
    // Levels outside a table are clamped to its ends, so 9 reads the last entry and -3 the first.
    // Costs lose their fraction (10.9 gives 10), values keep theirs. The exponential curve would
    // cost 400 at level 2, so the 30 shows that the table took over.
    for (const Case& c : std::vector<Case>{{0, 10, 1.5f}, {1, 20, 2.5f}, {2, 30, 2.5f}, {9, 30, 2.5f}, {-3, 10, 1.5f}}) {
        EXPECT_EQ(UpgradeCurve::Cost(cost, c.level), c.cost) << c.level;
        EXPECT_EQ(UpgradeCurve::Value(value, c.level), c.value) << c.level;
    }
}

// Values follow the same shapes as costs, but neither the step nor the result is made whole: 5 +
// 0.5 x 3 stays 6.5.
TEST(UpgradeCurveTest, ValuesOfEachShape) {
    auto value = [](bool exponential, bool quadratic, float initial, float increase) {
        UpgradeValue v;
        v.exponential = exponential;
        v.quadratic = quadratic;
        v.initialValue = initial;
        v.increaseValue = increase;
        return v;
    };
    EXPECT_EQ(UpgradeCurve::Value(value(false, false, 5.0f, 0.5f), 3), 6.5f);
    // The level is squared before it is scaled: 1 + 0.25 x 16 = 5.
    EXPECT_EQ(UpgradeCurve::Value(value(false, true, 1.0f, 0.25f), 4), 5.0f);
    EXPECT_EQ(UpgradeCurve::Value(value(true, false, 2.0f, 1.5f), 2), 4.5f);
    // 1.1f x 3 rounds to float (3.30000019) before the sum: 3.40000010 in float.
    EXPECT_EQ(UpgradeCurve::Value(value(false, false, 0.1f, 1.1f), 3), 3.40000010f);
}

TEST(UpgradeCurveTest, CapsHoldTheValueOrEndBuying) {
    UpgradeData data;
    // The shape flags keep their defaults, which act as linear here: level 5 gives 1 + 5 = 6 and
    // level 8 gives 1 + 8 = 9.
    UpgradeValue value;
    value.initialValue = 1.0f;
    value.increaseValue = 1.0f;
    data.SetUpgradeValueObject(value);

    // With the second flag true the cap limits the value when GetValue is asked to apply it, but
    // never reports the upgrade as capped, so buying can go on past level 5.
    UpgradeLevelCap internal{true, true, 5};
    data.SetUpgradeLevelCapObject(internal);
    EXPECT_EQ(data.GetValue(8, true), 6.0f);   // held at level 5
    EXPECT_EQ(data.GetValue(8, false), 9.0f);  // the value text's
    EXPECT_FALSE(data.IsAtLevelCap(8));
    EXPECT_EQ(data.GetValueFormatted(8, false), "9s");

    // With the second flag false the roles swap: the cap is reached at level 5 itself, not one
    // above it, and the value keeps growing even when GetValue is passed true.
    UpgradeLevelCap visible{true, false, 5};
    data.SetUpgradeLevelCapObject(visible);
    EXPECT_FALSE(data.IsAtLevelCap(4));
    EXPECT_TRUE(data.IsAtLevelCap(5));
    EXPECT_TRUE(data.IsAtLevelCap(6));
    EXPECT_EQ(data.GetValue(8, true), 9.0f);
}

TEST(UpgradeCurveTest, TextsUseTheNumberFormatAndTheShortestFloat) {
    UpgradeData data;
    // A zero step keeps the cost at 1234567, so the texts differ through their formats alone.
    data.SetUpgradeCostObject(Curve(false, false, 1234567, 0.0f));
    UpgradeValue value;
    value.initialValue = 0.1f;
    data.SetUpgradeValueObject(value);
    EXPECT_EQ(data.GetCostFormatted(0, "#,##0", false), "$1,234,567");
    // Replaces the whole default template, including its "$". Digit grouping comes from the number
    // format argument, so "0" prints no commas.
    data.SetCostFormatString("{0} coins");
    EXPECT_EQ(data.GetCostFormatted(0, "0", false), "1234567 coins");
    // 0.1f is really about 0.100000001; the text uses the fewest digits that still identify the
    // float. The "s" belongs to the default benefit template and goes away once that is replaced.
    EXPECT_EQ(data.GetValueFormatted(0, false), "0.1s");
    data.SetBenefitFormatString("+{0}%");
    EXPECT_EQ(data.GetValueFormatted(0, false), "+0.1%");
}

}  // namespace
