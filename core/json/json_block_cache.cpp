#include "core/json/json_block_cache.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HEIST_JSON_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEIST_JSON_BLOCKS_ASAN 1
#endif
#endif
#ifdef HEIST_JSON_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace SVCore::Utils {
namespace {

constexpr std::size_t CLASSES = JsonBlockCache::MAX_BLOCK / JsonBlockCache::GRANULE + 1;

// A cached block: its first word links to the next one of its class.
struct FreeBlock {
    FreeBlock* next;
};

// Plain data, so that reaching it needs no per-access set-up; the Reaper
// below empties it when the thread ends.
struct Lists {
    FreeBlock* heads[CLASSES];
    std::size_t bytes;  // held in all classes together
    // 0 until the thread's first release, 1 while cached blocks are kept, 2
    // once the thread's Reaper ran (blocks freed later go to the heap).
    uint8_t state;
};
constinit thread_local Lists s_lists{};

// Under AddressSanitizer a cached block stays poisoned, so a use after free
// of a tree's block is still caught while the block waits here.
void Poison([[maybe_unused]] FreeBlock* b, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef HEIST_JSON_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(b, bytes);
#endif
}
void Unpoison([[maybe_unused]] FreeBlock* b, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef HEIST_JSON_BLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(b, bytes);
#endif
}

// Class c holds blocks of 16c + 8 bytes: a common heap keeps one word of its
// own beside each block and rounds the sum to 16, so a block of a class takes
// the heap room its largest request would take anyway.
std::size_t ClassOf(std::size_t bytes) noexcept { return (bytes + 7) / JsonBlockCache::GRANULE; }
std::size_t ClassBytes(std::size_t c) noexcept { return c * JsonBlockCache::GRANULE + 8; }

struct Reaper {
    Reaper() noexcept { s_lists.state = 1; }
    ~Reaper() {
        for (std::size_t c = 0; c < CLASSES; ++c) {
            FreeBlock* b = s_lists.heads[c];
            while (b) {
                Unpoison(b, ClassBytes(c));
                FreeBlock* next = b->next;
                ::operator delete(b);
                b = next;
            }
            s_lists.heads[c] = nullptr;
        }
        s_lists.bytes = 0;
        s_lists.state = 2;
    }
};

}  // namespace

void* JsonBlockCache::Allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > MAX_BLOCK) return ::operator new(bytes);
    const std::size_t c = ClassOf(bytes);
    if (FreeBlock* b = s_lists.heads[c]) {
        Unpoison(b, ClassBytes(c));
        s_lists.heads[c] = b->next;
        s_lists.bytes -= ClassBytes(c);
        return b;
    }
    return ::operator new(ClassBytes(c));
}

void JsonBlockCache::Release(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0 || bytes > MAX_BLOCK) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(bytes);
    if (s_lists.state == 0) {
        // The first release on this thread sets up the emptying at its end.
        thread_local Reaper reaper;
        (void)reaper;
    }
    if (s_lists.state != 1 || s_lists.bytes + ClassBytes(c) > MAX_HELD) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = s_lists.heads[c];
    s_lists.heads[c] = b;
    s_lists.bytes += ClassBytes(c);
    Poison(b, ClassBytes(c));
}

}  // namespace SVCore::Utils
