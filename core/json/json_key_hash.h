#pragma once
// The hash of the tables' key index (JsonTable): SipHash-2-4 keyed with a
// secret drawn once per process from the system's random source. Keys cannot
// then be chosen ahead of time to collide in the index, which would make
// building a table from hostile text quadratic (hash flooding). Safe on any
// thread; the process key is drawn at the first use.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace SVCore::Utils {

class JsonKeyHash {
public:
    struct Key {
        uint64_t k0 = 0;
        uint64_t k1 = 0;
    };

    // The index hash of a key text under this process's key.
    static std::size_t Of(std::string_view text) noexcept { return static_cast<std::size_t>(With(ProcessKey(), text)); }
    // SipHash-2-4 of the bytes under the given key (k0 from key bytes 0..7, little-endian).
    static uint64_t With(const Key& key, std::string_view text) noexcept;
    static const Key& ProcessKey() noexcept;
};

}  // namespace SVCore::Utils
