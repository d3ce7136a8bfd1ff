#pragma once
// UpgradeValue: an upgrade's value curve, of the cost curve's shapes without
// rounding to whole numbers.

#include <vector>

namespace SVGameplay {

struct UpgradeValue {
    bool exponential = false;
    bool quadratic = false;
    float initialValue = 0.0f;
    float increaseValue = 0.0f;
    // Value per level; levels past its end take its last entry.
    std::vector<float> manualEntry;
};

}  // namespace SVGameplay
