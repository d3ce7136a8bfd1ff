#pragma once
// The storage of one decoded JSON document. The decoder carves the tree's
// blocks (texts, list elements, table members) out of a few large chunks
// instead of one heap block each, and a text met again in the same document
// is stored once. The blocks are freed all together, when the last reference
// into the document goes: every value, text or container whose block lies in
// an arena holds one reference to it, so a subtree moved or copied out of the
// tree keeps its storage alive after the root is gone.
//
// Chunks are whole 4 KiB pages aligned to their size, and each page begins with
// the arena's address, so a block finds its arena from its own address
// (OwnerOf) with no pointer of its own. A block never crosses a page
// boundary; a block larger than a page gets pages of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace SVCore::Utils {

class JsonArena {
public:
    static constexpr std::size_t PAGE = 4096;
    static constexpr std::size_t PAGE_HEADER = 8;

    // A new arena, held by its builder alone until Adopt. `expectedBytes`
    // sizes its chunks: they are cut to reach it with little to spare, and
    // grow from one page again past it.
    static JsonArena* Create(std::size_t expectedBytes = 0);

    // Room for `bytes` bytes, 8-aligned, never crossing a page boundary
    // (unless the block needs pages of its own). Throws std::bad_alloc.
    void* Allocate(std::size_t bytes);

    // The builder hands its hold over to the `references` it made (values,
    // texts and containers pointing into this arena); an arena nobody refers
    // to is freed here.
    void Adopt(std::size_t references) noexcept;

    // One more reference (a text shared by a copy).
    void AddReference() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
    // Drops `n` references; the last one frees the arena.
    void Release(std::size_t n = 1) noexcept {
        if (m_references.fetch_sub(n, std::memory_order_acq_rel) == n) Free();
    }

    // The arena holding a block it allocated.
    static JsonArena* OwnerOf(const void* block) noexcept {
        JsonArena* arena;
        const auto page = reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{PAGE} - 1);
        __builtin_memcpy(&arena, reinterpret_cast<const void*>(page), sizeof arena);
        return arena;
    }

    // Bytes of the chunks held (for tests and measurements).
    std::size_t HeldBytes() const noexcept { return m_heldBytes; }

private:
    // While the builder holds the arena its count starts this high, so that
    // blocks dropped during the build (a duplicate key's value, a failed
    // document) cannot free the arena before the build is over.
    static constexpr std::size_t BUILDER_HOLD = std::size_t{1} << 62;

    struct Chunk {
        Chunk* next;
        std::size_t bytes;
    };

    JsonArena() = default;
    ~JsonArena() = default;
    void Free() noexcept;
    // Starts a new chunk with room for a block of `need` bytes.
    void Grow(std::size_t need);
    void* AllocateOwnPages(std::size_t bytes);
    // A chunk of `bytes` (whole pages), its first page claimed and the chunk
    // recorded after `after` (first when null); answers its start.
    char* NewChunk(std::size_t bytes, Chunk* after);
    // Claims the page at `page` for this arena.
    void StampPage(char* page) noexcept {
        const JsonArena* self = this;
        __builtin_memcpy(page, &self, sizeof self);
    }
    static constexpr std::size_t CHUNK_HEAD = PAGE_HEADER + sizeof(Chunk);

    std::atomic<std::size_t> m_references{BUILDER_HOLD};
    char* m_next = nullptr;  // bump pointer in the current page
    char* m_pageEnd = nullptr;
    char* m_chunkEnd = nullptr;
    Chunk* m_chunks = nullptr;  // every chunk, newest first; the record sits in its first page
    std::size_t m_expectedBytes = 0;
    std::size_t m_overflowBytes = PAGE;  // the next chunk's size once past the expected size
    static constexpr std::size_t MIN_CHUNK = PAGE;
    static constexpr std::size_t MAX_CHUNK = 64 * PAGE;
    std::size_t m_heldBytes = 0;
};

}  // namespace SVCore::Utils
