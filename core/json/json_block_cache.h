#pragma once
// Blocks of a JSON tree built or changed by code (a list's elements, a table's
// members, a long text, a boxed number) come from here; a decoded tree's come
// from its document's arena until it is changed. Such a tree is mostly small
// blocks, all freed again together when the tree goes, so each thread keeps
// the blocks it frees, by size class (16-byte steps up to MAX_BLOCK bytes, at
// most MAX_HELD bytes in all), and hands them out again before asking the
// heap. Blocks are ordinary operator-new memory: a tree freed on another
// thread than the one that built it just moves its blocks to that thread's
// cache. A thread's cache is emptied when the thread ends; larger blocks go
// straight to and from the heap.

#include <cstddef>

namespace SVCore::Utils {

class JsonBlockCache {
public:
    static constexpr std::size_t GRANULE = 16;
    static constexpr std::size_t MAX_BLOCK = 520;
    // Bytes a thread keeps at most, all classes together.
    static constexpr std::size_t MAX_HELD = std::size_t{1} << 20;

    // A block of at least `bytes` bytes (aligned as operator new aligns);
    // throws std::bad_alloc as operator new does.
    static void* Allocate(std::size_t bytes);
    // Gives back a block from Allocate with the same `bytes`.
    static void Release(void* block, std::size_t bytes) noexcept;
};

}  // namespace SVCore::Utils
