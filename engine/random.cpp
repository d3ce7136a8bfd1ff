#include "engine/random.h"

#include <random>

namespace Engine {

namespace {
constexpr uint32_t DEFAULT_SEED = 5489u;
std::mt19937& Generator() {
    static std::mt19937 s_generator(DEFAULT_SEED);
    return s_generator;
}
}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

void Random::Reset() { InitState(DEFAULT_SEED); }

float Random::Value() {
    // 32 random bits over (2^32 - 1): 0 and 1 are both reachable.
    double v = static_cast<double>(Generator()()) / 4294967295.0;
    return static_cast<float>(v);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection sampling keeps the distribution uniform.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = Generator()();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace Engine
