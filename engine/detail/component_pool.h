#pragma once
// Engine-internal: the memory of components. Components of one size sit side
// by side in blocks of their own, so that a frame phase walking them in
// creation order reads memory in order instead of hopping over the objects,
// transforms, names and lists allocated between them. A freed slot goes to
// a later component of the same size (first freed first). Sizes above
// MAX_SIZE come from the global heap.
//
// Any thread may allocate and free (one mutex guards the lists; components
// are made on the main thread in practice, so it is never contended). The
// pool lives for the whole process and keeps its blocks: components may
// outlive an engine reset, so the reset leaves it alone, and it holds no
// engine state to reset. In an address-sanitizer build a free slot is
// poisoned until it is handed out again, so a use after free still reports.

#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/detail/internal_only.h"

namespace Engine::Detail {

class ComponentPool {
public:
    // Slots are multiples of GRANULE bytes and aligned to it (the alignment
    // the global operator new gives).
    static constexpr std::size_t GRANULE = 16;
    static constexpr std::size_t MAX_SIZE = 1024;
    // A block per size in use: a few dozen sizes cost a few megabytes at
    // most; long runs of components in one block are what a frame reads fast.
    static constexpr std::size_t BLOCK_BYTES = 64 * 1024;
    static constexpr std::size_t BLOCK_ALIGNMENT = 64;  // a cache line

    static ComponentPool& Instance();

    // Memory for one object of `size` bytes; throws std::bad_alloc like operator new.
    void* Allocate(std::size_t size);
    // Gives back memory from Allocate with the same size.
    void Free(void* memory, std::size_t size) noexcept;

private:
    ComponentPool() = default;
    ~ComponentPool() = delete;

    struct SizeClass {
        // Freed slots, reused first freed first: components freed together
        // (a scene unloaded) go in their order to the next ones made (the
        // next scene), which a frame then reads in address order again. A
        // ring with room for every slot carved, so that Free never allocates.
        std::vector<void*> ring;
        std::size_t head = 0;
        std::size_t count = 0;
        char* next = nullptr;  // unused rest of the newest block
        char* end = nullptr;
        std::size_t slots = 0;  // slots in this size's blocks
    };
    static constexpr std::size_t CLASSES = MAX_SIZE / GRANULE;

    std::mutex m_mutex;
    SizeClass m_classes[CLASSES];
    std::vector<void*> m_blocks;  // every block, kept for the process's life
};

}  // namespace Engine::Detail
