#pragma once
// The JSON tree's own: arena references dropped while a tree is destroyed are
// counted here and given back in one step per arena run, rather than one
// atomic step per node. A container's own reference is added after its
// contents, so a flush never frees an arena whose blocks are still being
// walked.

#ifndef HEIST_JSON_TREE_HEADER
#error "core/json/detail/ headers are the JSON tree's own; include core/json/json_value.h or a class header instead"
#endif

#include <cstddef>

#include "core/json/json_arena.h"
#include "core/json/json_block_cache.h"

namespace SVCore::Utils::JsonDetail {

class JsonReleaseBatch {
public:
    JsonReleaseBatch() = default;
    JsonReleaseBatch(const JsonReleaseBatch&) = delete;
    JsonReleaseBatch& operator=(const JsonReleaseBatch&) = delete;
    ~JsonReleaseBatch() { Flush(); }
    void Add(JsonArena* arena) noexcept {
        if (arena != m_arena) {
            Flush();
            m_arena = arena;
        }
        ++m_count;
    }
    void Flush() noexcept {
        if (m_arena) m_arena->Release(m_count);
        m_arena = nullptr;
        m_count = 0;
    }
    // Gives back a node's block: a heap block of `heapBytes` at once, an
    // arena block as one reference to its arena.
    void Block(void* block, bool inArena, std::size_t heapBytes) noexcept {
        if (inArena) Add(JsonArena::OwnerOf(block));
        else JsonBlockCache::Release(block, heapBytes);
    }

private:
    JsonArena* m_arena = nullptr;
    std::size_t m_count = 0;
};

}  // namespace SVCore::Utils::JsonDetail
