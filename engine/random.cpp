#include "engine/random.h"

#include <random>
#include <vector>

#include "platform/codec/crypto.h"
#include "platform/reset_hooks.h"

namespace Engine {

namespace {

// A generator seeded from the operating system's secure random source, so
// that every start-up draws its own sequence.
std::mt19937 SecurelySeeded() {
    constexpr size_t WORDS = 8;
    Platform::Crypto::Bytes bytes = Platform::Crypto::SecureRandomBytes(WORDS * 4);
    std::vector<uint32_t> words(WORDS, 0);
    for (size_t i = 0; i < bytes.size() && i < WORDS * 4; ++i)
        words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * (i % 4));
    std::seed_seq seq(words.begin(), words.end());
    return std::mt19937(seq);
}

std::mt19937& Generator() {
    static std::mt19937 s_generator = SecurelySeeded();
    return s_generator;
}

// A fresh run of the application draws a fresh sequence.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &Random::Reset);

}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

void Random::Reset() { Generator() = SecurelySeeded(); }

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
