#pragma once
// Sums and differences of millisecond times that hold at the ends of the
// range instead of wrapping: a hostile answer's time cannot overflow them.

#include <cstdint>

namespace SVServer::Server {

inline int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

inline int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT64_MAX : INT64_MIN;
    return difference;
}

}  // namespace SVServer::Server
