/*
 * Issues subscription ids from 1 up; relaxed order suffices because only uniqueness matters.
 */
#include "core/events/event.h"

#include <atomic>

namespace SVCore::Events::Detail {

uint64_t NextEventTokenId() {
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace SVCore::Events::Detail
