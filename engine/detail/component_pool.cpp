#include "engine/detail/component_pool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HEIST_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEIST_POOL_POISONS 1
#endif
#endif

#ifdef HEIST_POOL_POISONS
#include <sanitizer/asan_interface.h>
#define HEIST_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HEIST_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HEIST_POOL_POISON(p, n) ((void)(p), (void)(n))
#define HEIST_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Engine::Detail {

namespace {
constexpr std::size_t SlotSize(std::size_t size) {
    return (size + ComponentPool::GRANULE - 1) / ComponentPool::GRANULE * ComponentPool::GRANULE;
}
}  // namespace

ComponentPool& ComponentPool::Instance() {
    // Never destroyed: components freed during static destruction still find it.
    static ComponentPool* s_pool = new ComponentPool();
    return *s_pool;
}

void* ComponentPool::Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > MAX_SIZE) return ::operator new(size);
    const std::size_t slot = SlotSize(size);
    std::lock_guard<std::mutex> lock(m_mutex);
    SizeClass& c = m_classes[slot / GRANULE - 1];
    void* memory;
    if (c.count > 0) {
        memory = c.ring[c.head];
        c.head = c.head + 1 == c.ring.size() ? 0 : c.head + 1;
        --c.count;
    } else {
        if (static_cast<std::size_t>(c.end - c.next) < slot) {
            // A fresh block for this size (the tail of the last one, too
            // small for a slot, stays unused); the ring, empty now, grows to
            // hold every slot carved.
            const std::size_t slots = c.slots + BLOCK_BYTES / slot;
            if (c.ring.capacity() < slots) c.ring.reserve(std::max(slots, 2 * c.ring.capacity()));
            c.ring.resize(slots);
            c.head = 0;
            if (m_blocks.size() == m_blocks.capacity()) m_blocks.reserve(2 * m_blocks.size() + 8);
            // On a cache line: a slot whose size is a multiple of the line
            // then starts on one, with the flags a frame reads on its first line.
            char* block = static_cast<char*>(::operator new(BLOCK_BYTES, std::align_val_t{BLOCK_ALIGNMENT}));
            m_blocks.push_back(block);
            HEIST_POOL_POISON(block, BLOCK_BYTES);
            c.slots = slots;
            c.next = block;
            c.end = block + BLOCK_BYTES;
        }
        memory = c.next;
        c.next += slot;
    }
    HEIST_POOL_UNPOISON(memory, size);
    return memory;
}

void ComponentPool::Free(void* memory, std::size_t size) noexcept {
    if (!memory) return;
    if (size == 0) size = 1;
    if (size > MAX_SIZE) {
        ::operator delete(memory);
        return;
    }
    const std::size_t slot = SlotSize(size);
    std::lock_guard<std::mutex> lock(m_mutex);
    SizeClass& c = m_classes[slot / GRANULE - 1];
    HEIST_POOL_POISON(memory, slot);
    // Never more free slots than carved ones: the ring has room.
    std::size_t tail = c.head + c.count;
    if (tail >= c.ring.size()) tail -= c.ring.size();
    c.ring[tail] = memory;
    ++c.count;
}

}  // namespace Engine::Detail
