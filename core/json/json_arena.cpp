#include "core/json/json_arena.h"

#include <algorithm>
#include <new>

namespace SVCore::Utils {
namespace {

constexpr std::align_val_t PAGE_ALIGN{JsonArena::PAGE};

}  // namespace

JsonArena* JsonArena::Create(std::size_t expectedBytes) {
    auto* arena = new JsonArena();
    arena->m_expectedBytes = expectedBytes;
    return arena;
}

void JsonArena::Adopt(std::size_t references) noexcept {
    m_references.fetch_add(references, std::memory_order_relaxed);
    Release(BUILDER_HOLD);
}

void JsonArena::Free() noexcept {
    for (Chunk* c = m_chunks; c;) {
        Chunk* next = c->next;
        ::operator delete(reinterpret_cast<char*>(c) - PAGE_HEADER, PAGE_ALIGN);
        c = next;
    }
    delete this;
}

char* JsonArena::NewChunk(std::size_t bytes, Chunk* after) {
    char* base = static_cast<char*>(::operator new(bytes, PAGE_ALIGN));
    StampPage(base);
    auto* chunk = reinterpret_cast<Chunk*>(base + PAGE_HEADER);
    chunk->bytes = bytes;
    Chunk*& link = after ? after->next : m_chunks;
    chunk->next = link;
    link = chunk;
    m_heldBytes += bytes;
    return base;
}

void JsonArena::Grow(std::size_t need) {
    // Cut to reach the expected size with little to spare; past it, from
    // one page up.
    std::size_t bytes;
    if (m_heldBytes < m_expectedBytes) {
        bytes = std::clamp(m_expectedBytes - m_heldBytes, MIN_CHUNK, MAX_CHUNK);
    } else {
        bytes = m_overflowBytes;
        m_overflowBytes = std::min(m_overflowBytes * 2, MAX_CHUNK);
    }
    // Whole pages: the heap spends about a page on the alignment of any
    // smaller chunk anyway.
    bytes = (std::max(bytes, CHUNK_HEAD + need) + PAGE - 1) & ~(PAGE - 1);
    char* base = NewChunk(bytes, nullptr);
    m_next = base + CHUNK_HEAD;
    m_chunkEnd = base + bytes;
    m_pageEnd = base + PAGE;
}

void* JsonArena::AllocateOwnPages(std::size_t bytes) {
    // Recorded behind the current chunk, so that the bump pointer stays where it is.
    return NewChunk((CHUNK_HEAD + bytes + PAGE - 1) & ~(PAGE - 1), m_chunks) + CHUNK_HEAD;
}

void* JsonArena::Allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > PAGE - CHUNK_HEAD) return AllocateOwnPages(bytes);
    while (static_cast<std::size_t>(m_pageEnd - m_next) < bytes) {
        if (m_pageEnd == m_chunkEnd) {
            Grow(bytes);
        } else {
            // The rest of this page stays unused; the next one starts with its stamp.
            StampPage(m_pageEnd);
            m_next = m_pageEnd + PAGE_HEADER;
            m_pageEnd += PAGE;
        }
    }
    void* block = m_next;
    m_next += bytes;
    return block;
}

}  // namespace SVCore::Utils
