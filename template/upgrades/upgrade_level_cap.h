#pragma once
// UpgradeLevelCap: a visible cap (isCapped, not cappedInternal) ends buying at
// maxLevel; an internal cap (isCapped and cappedInternal) lets buying go on
// while the value stops growing at maxLevel.

#include <cstdint>

namespace SVGameplay {

struct UpgradeLevelCap {
    bool isCapped = false;
    bool cappedInternal = false;
    int32_t maxLevel = 0;

    bool IsVisibleCap() const { return isCapped && !cappedInternal; }
    bool IsInternalCap() const { return isCapped && cappedInternal; }
};

}  // namespace SVGameplay
