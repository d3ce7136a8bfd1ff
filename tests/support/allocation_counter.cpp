#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace TestSupport {

namespace {

// Read by the hooks on whichever thread allocates, hence atomic.
std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};

void OnMalloc(const volatile void*, size_t) {
    if (s_counting.load(std::memory_order_relaxed)) s_allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}

}  // namespace

bool AllocationCounter::Present() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }

bool AllocationCounter::Install() {
    // The sanitizer keeps only a few hook pairs: install ours once, whatever the number of tests.
    static const bool s_installed =
        Present() && __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return s_installed;
}

void AllocationCounter::Start() {
    s_allocations = 0;
    s_counting = true;
}

long AllocationCounter::Stop() {
    s_counting = false;
    return s_allocations.load();
}

}  // namespace TestSupport
