#pragma once
// The arithmetic shared by the bank and the resources: a held amount is never
// below 0 and never wraps, and a cost below 0 is refused with an error.

#include <cstdint>
#include <limits>
#include <string>

#include "engine/log.h"

class WealthArithmetic {
public:
    // `held` (0 or more) plus `amount`, at least 0 and at most the 64-bit maximum.
    static int64_t Add(int64_t held, int64_t amount) {
        if (amount >= 0)
            return held > std::numeric_limits<int64_t>::max() - amount ? std::numeric_limits<int64_t>::max()
                                                                        : held + amount;
        return held + amount < 0 ? 0 : held + amount;  // held >= 0: no overflow
    }
    // False, with an error logged, for a cost below 0 (it would add money).
    static bool CostIsValid(int64_t cost) {
        if (cost >= 0) return true;
        Engine::Log::Error("A cost below 0 is refused: " + std::to_string(cost));
        return false;
    }
};
