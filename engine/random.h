#pragma once
// Uniform random source of the main thread. It starts from a seed drawn
// from the operating system's secure random source (at first use and at
// every engine reset, i.e. every start-up); InitState fixes the sequence
// for tests.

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
    // A new seed from the secure random source.
    static void Reset();
};

}  // namespace Engine
