#pragma once
// Seedable uniform random source of the main thread.

#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(uint32_t seed);
    // Uniform in [0, 1], both ends included.
    static float Value();
    // Integer in [min, max): max is excluded; answers min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max]: both ends included.
    static float Range(float min, float max);
    // Back to a fixed default seed.
    static void Reset();
};

}  // namespace Engine
