#pragma once
// The arithmetic of the upgrade curves, in single precision exactly as the
// settings' authors compute it: a power is the double-precision power of the
// float base rounded to float, every product and sum is rounded to float (the
// source is compiled without fused multiply-add, see
// core/utils/single_precision.h), and a cost is then truncated toward zero.
//
// Costs (whole coins) at level L:
//   manual table:  its entry at min(L, last), truncated
//   exponential:   initial x increase^L
//   quadratic:     increase x trunc(L x L) + initial
//   linear:        initial + L x (increase rounded half to even), in 64 bits
// Values (float): the same shapes without truncation (linear: initial +
// increase x L). A float cost beyond the 64-bit range gives the largest (or
// smallest) 64-bit value and NaN gives 0; the linear cost saturates likewise.
// A negative level reads a manual table's first entry.

#include <cstdint>

#include "template/upgrades/upgrade_cost.h"
#include "template/upgrades/upgrade_value.h"

namespace SVGameplay {

class UpgradeCurve {
public:
    static int64_t Cost(const UpgradeCost& cost, int32_t level);
    static float Value(const UpgradeValue& value, int32_t level);

    // Truncation toward zero that saturates at the 64-bit limits; NaN gives 0.
    static int64_t TruncateToLong(float value);
    // The whole number nearest to `value`, halves to even, saturated as above.
    static int64_t RoundHalfToEven(float value);
};

}  // namespace SVGameplay
