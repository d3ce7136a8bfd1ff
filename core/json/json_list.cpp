/*
 * Holds the list operations that copy, grow or shift items. Each block comes from Allocate with
 * size 0, and its header counts the items as they arrive. Regrow replaces the block, so pointers
 * and iterators taken before a growth no longer hold after it.
 */
#include "core/json/json_list.h"

#include <cstring>

namespace SVCore::Utils {

JsonList::JsonList(std::initializer_list<JsonValue> items) : JsonList(items.begin(), items.end()) {}

JsonList::JsonList(const JsonList& other) : JsonList(other.begin(), other.end()) {}

JsonList& JsonList::operator=(const JsonList& other) {
    if (this != &other) {
        JsonList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JsonList::Header* JsonList::Allocate(std::size_t capacity) {
    if (capacity > Layout::MAX_COUNT) throw std::length_error("JSON list too long");
    auto* h = static_cast<Header*>(JsonBlockCache::Allocate(BlockBytes(capacity)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(capacity);
    return h;
}

// n must be at least size(), since all items are copied into the new block.
void JsonList::Regrow(std::size_t n) {
    Header* bigger = Allocate(n);
    if (Header* h = H()) {
        // Items move as their words: the old block is released without them.
        std::memcpy(static_cast<void*>(Items(bigger)), Items(h), h->size * sizeof(JsonValue));
        // The new block now owns the items, so only the old block's memory is released; destroying
        // its items too would release their contents twice.
        bigger->size = h->size;
        SetH(bigger);
        ReleaseBatch batch;
        ReleaseBlock(h, batch);
        return;
    }
    SetH(bigger);
}

void JsonList::resize(std::size_t n) {
    while (size() > n) pop_back();
    // Reserving exactly n up front lets the loop below append without growing again. Shrinking
    // keeps the block.
    if (n > capacity()) Regrow(n);
    while (size() < n) emplace_back();
}

JsonList::iterator JsonList::insert(const_iterator pos, JsonValue v) {
    // The index is taken first because emplace_back may move the block. The new item is then
    // swapped down from the end: v at 1 in a b c goes a b c v, a b v c, a v b c.
    const auto at = static_cast<std::size_t>(pos - begin());
    emplace_back(std::move(v));
    JsonValue* items = data();
    for (std::size_t i = size() - 1; i > at; --i) std::swap(items[i], items[i - 1]);
    return items + at;
}

JsonList::iterator JsonList::erase(const_iterator first, const_iterator last) {
    const auto from = static_cast<std::size_t>(first - begin());
    const auto count = static_cast<std::size_t>(last - first);
    if (count == 0) return begin() + from;
    JsonValue* items = data();
    const std::size_t n = size();
    // Later items close the gap, then the emptied tail is popped: erasing 1..2 of a b c d e moves
    // d and e to 1 and 2 and pops two.
    for (std::size_t i = from; i + count < n; ++i) items[i] = std::move(items[i + count]);
    for (std::size_t i = 0; i < count; ++i) pop_back();
    return begin() + from;
}

bool JsonList::operator==(const JsonList& other) const {
    const std::size_t n = size();
    if (n != other.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

}  // namespace SVCore::Utils
