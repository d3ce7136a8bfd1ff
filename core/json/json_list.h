// A list of values: vector-like, its elements in one block (none while
// empty). The list is one word.
//
// Its elements are JsonValues, which hold lists in turn: json_value.h is
// read first and brings this header in once JsonValue is complete, hence the
// include above the guard.

#include "core/json/json_value.h"

#ifndef HEIST_CORE_JSON_JSON_LIST_H
#define HEIST_CORE_JSON_JSON_LIST_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

namespace SVCore::Utils {

// Owns one block, a header followed directly by the items, through a single tagged word. The word
// without a pointer is the empty list, so default construction and moves allocate nothing. Size
// and capacity live in the block's header.
class JsonList {
    using Layout = JsonDetail::JsonWord;
    using ReleaseBatch = JsonDetail::JsonReleaseBatch;

public:
    using value_type = JsonValue;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = JsonValue&;
    using const_reference = const JsonValue&;
    using iterator = JsonValue*;
    using const_iterator = const JsonValue*;

    JsonList() noexcept = default;
    JsonList(std::initializer_list<JsonValue> items);
    template <std::input_iterator It>
    JsonList(It first, It last);
    JsonList(const JsonList& other);
    // The source is left as an empty list without a block, so its destructor has nothing to
    // release.
    JsonList(JsonList&& other) noexcept : m_w(std::exchange(other.m_w, Layout::LIST)) {}
    JsonList& operator=(const JsonList& other);
    JsonList& operator=(JsonList&& other) noexcept {
        if (this != &other) {
            const uint64_t w = std::exchange(other.m_w, Layout::LIST);  // `other` may lie in this list
            Destroy();
            m_w = w;
        }
        return *this;
    }
    ~JsonList() { Destroy(); }

    std::size_t size() const noexcept { return H() ? H()->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept { return H() ? Layout::CapacityOf(H()) : 0; }
    // Grows to exactly n, without the doubling of emplace_back, and never shrinks.
    void reserve(std::size_t n) {
        if (n > capacity()) Regrow(n);
    }
    // Releases the block as well as the items, so capacity() drops to 0 and an earlier reserve is
    // lost.
    void clear() noexcept { Destroy(); }
    void resize(std::size_t n);

    void push_back(const JsonValue& v) { emplace_back(v); }
    void push_back(JsonValue&& v) { emplace_back(std::move(v)); }
    template <typename... Args>
    JsonValue& emplace_back(Args&&... args);
    // The list must not be empty, as the header is read unchecked. The block stays even when the
    // last item goes, so capacity() is unchanged.
    void pop_back() noexcept {
        Header* h = H();
        --h->size;
        Items(h)[h->size].~JsonValue();
    }
    iterator insert(const_iterator pos, JsonValue v);
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);

    JsonValue* data() noexcept { return H() ? Items(H()) : nullptr; }
    const JsonValue* data() const noexcept { return H() ? Items(H()) : nullptr; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    // Unchecked: i must be below size(). Use at() for an index that may be out of range.
    JsonValue& operator[](std::size_t i) noexcept { return data()[i]; }
    const JsonValue& operator[](std::size_t i) const noexcept { return data()[i]; }
    JsonValue& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("JsonList::at");
        return data()[i];
    }
    const JsonValue& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("JsonList::at");
        return data()[i];
    }
    JsonValue& front() noexcept { return data()[0]; }
    const JsonValue& front() const noexcept { return data()[0]; }
    JsonValue& back() noexcept { return data()[size() - 1]; }
    const JsonValue& back() const noexcept { return data()[size() - 1]; }

    bool operator==(const JsonList& other) const;

private:
    friend class JsonValue;
    friend class JsonTreeBuilder;

    using Header = Layout::ContainerHeader;

    // Items start right after the header, so no pointer to them is stored.
    static JsonValue* Items(Header* h) noexcept { return reinterpret_cast<JsonValue*>(h + 1); }
    static const JsonValue* Items(const Header* h) noexcept { return reinterpret_cast<const JsonValue*>(h + 1); }
    // A heap block with room for `capacity` items, holding none yet.
    static Header* Allocate(std::size_t capacity);
    // Bytes of the block of a list with room for `capacity` items.
    static std::size_t BlockBytes(std::size_t capacity) noexcept {
        return sizeof(Header) + capacity * sizeof(JsonValue);
    }
    // A heap block of at least `n` items holding this list's items (moved);
    // the old block is released.
    void Regrow(std::size_t n);
    void Destroy() noexcept {
        if (!H()) return;
        ReleaseBatch batch;
        DestroyInto(batch);
    }
    // Hands the items' contents and then the block to the caller's batch, so a nested tree is
    // released through one batch.
    void DestroyInto(ReleaseBatch& batch) noexcept {
        Header* h = H();
        if (!h) return;
        JsonValue* items = Items(h);
        for (uint32_t i = 0; i < h->size; ++i) {
            const uint64_t w = items[i].Word();
            // Only a word with form bits set refers to something to release; other values are
            // skipped.
            if (w & Layout::FORM_MASK) JsonValue::ReleaseInto(w, batch);
        }
        m_w = Layout::LIST;
        ReleaseBlock(h, batch);
    }
    // Releases the memory alone and leaves the items untouched, as Regrow needs after moving them.
    // The byte count comes from the same formula as in Allocate.
    static void ReleaseBlock(Header* h, ReleaseBatch& batch) noexcept {
        batch.Block(h, Layout::InArena(h), BlockBytes(h->capacity));
    }

    // Null while the list has no block; callers that may meet an empty list test for it.
    Header* H() const noexcept { return Layout::Pointer<Header>(m_w); }
    // Overwrites the word without releasing the block it held, so the caller must have kept that
    // pointer or know there was none.
    void SetH(Header* h) noexcept { m_w = Layout::Of(h, Layout::LIST); }

    uint64_t m_w = Layout::LIST;
};

static_assert(sizeof(JsonList) == 8, "a list is one word");

template <std::input_iterator It>
JsonList::JsonList(It first, It last) {
    // A forward range can be counted first, so it gets one block of exactly n items, and an empty
    // range gets none. A single-pass range can't be counted without using it up, so it grows item
    // by item.
    if constexpr (std::forward_iterator<It>) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0) return;
        SetH(Allocate(n));
        Header* h = H();
        JsonValue* to = Items(h);
        for (; first != last; ++first) {
            new (to + h->size) JsonValue(*first);
            ++h->size;
        }
    } else {
        for (; first != last; ++first) emplace_back(*first);
    }
}

template <typename... Args>
JsonValue& JsonList::emplace_back(Args&&... args) {
    // Also true for a list without a block, where both are 0; past this branch H() is therefore
    // not null.
    if (size() == capacity()) {
        // Built aside first: an argument may be one of this list's elements.
        JsonValue v(std::forward<Args>(args)...);
        // Capacity goes 0, 4, 8, 16, so a run of appends moves each item only a few times on
        // average.
        Regrow(capacity() < 4 ? 4 : capacity() * 2);
        Header* h = H();
        JsonValue* slot = new (Items(h) + h->size) JsonValue(std::move(v));
        ++h->size;
        return *slot;
    }
    Header* h = H();
    // Nothing moves on this path, so an argument that is an element of this list can be read in
    // place.
    JsonValue* slot = new (Items(h) + h->size) JsonValue(std::forward<Args>(args)...);
    ++h->size;
    return *slot;
}

}  // namespace SVCore::Utils

#endif  // HEIST_CORE_JSON_JSON_LIST_H
