// Insertion-ordered table, its members in one block. Small tables are
// searched linearly; larger ones keep a hash index so that decoding a big
// object stays linear. The index's hash is keyed per process (JsonKeyHash), so
// hostile keys cannot be chosen to collide in it. A table is one word.
//
// Its members hold JsonValues, which hold tables in turn: json_value.h is
// read first and brings this header in once JsonValue is complete, hence the
// include above the guard.

#include "core/json/json_value.h"

#ifndef HEIST_CORE_JSON_JSON_TABLE_H
#define HEIST_CORE_JSON_JSON_TABLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "core/json/json_key_hash.h"
#include "core/json/json_member.h"

namespace SVCore::Utils {

class JsonTable {
    using Layout = JsonDetail::JsonWord;
    using ReleaseBatch = JsonDetail::JsonReleaseBatch;

public:
    using Member = JsonMember;
    using iterator = Member*;
    using const_iterator = const Member*;

    JsonTable() noexcept = default;
    JsonTable(std::initializer_list<Member> members);
    JsonTable(const JsonTable& other);
    JsonTable(JsonTable&& other) noexcept : m_w(std::exchange(other.m_w, Layout::TABLE)) {}
    JsonTable& operator=(const JsonTable& other);
    JsonTable& operator=(JsonTable&& other) noexcept {
        if (this != &other) {
            const uint64_t w = std::exchange(other.m_w, Layout::TABLE);  // `other` may lie in this table
            Destroy();
            m_w = w;
        }
        return *this;
    }
    ~JsonTable() { Destroy(); }

    // The members moved in, in order; a later member with the key of an
    // earlier one replaces its value in place, as Set does.
    static JsonTable FromMembers(std::span<Member> members);

    // Inserts or replaces; a replaced member keeps its original position.
    JsonValue& Set(std::string_view key, JsonValue value);
    JsonValue* Find(std::string_view key) {
        auto idx = IndexOf(key);
        return idx < 0 ? nullptr : &Items(H())[static_cast<std::size_t>(idx)].second;
    }
    const JsonValue* Find(std::string_view key) const {
        auto idx = IndexOf(key);
        return idx < 0 ? nullptr : &Items(H())[static_cast<std::size_t>(idx)].second;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Erase(std::string_view key);
    void Clear() noexcept { Destroy(); }
    // Reference to the member, created as none when missing.
    JsonValue& operator[](std::string_view key) {
        if (auto* v = Find(key)) return *v;
        return Set(key, JsonValue());
    }

    std::size_t Size() const noexcept { return H() ? H()->size : 0; }
    bool Empty() const noexcept { return Size() == 0; }
    void Reserve(std::size_t n) {
        if (n > (H() ? Layout::CapacityOf(H()) : 0)) Regrow(n);
    }

    iterator begin() noexcept { return H() ? Items(H()) : nullptr; }
    iterator end() noexcept { return begin() + Size(); }
    const_iterator begin() const noexcept { return H() ? Items(H()) : nullptr; }
    const_iterator end() const noexcept { return begin() + Size(); }

    bool operator==(const JsonTable& other) const;

private:
    friend class JsonValue;
    friend class JsonTreeBuilder;

    static constexpr std::size_t INDEX_THRESHOLD = 16;
    // A table block: this header, `capacity` members, and for a capacity over
    // INDEX_THRESHOLD one more word: the open-addressing index over the
    // members, or null until the table holds more than INDEX_THRESHOLD
    // members. index[0] is the slot count (a power of two, at least twice the
    // member count) and the slots follow, each a member position + 1 (0 =
    // empty). The index is a heap array of its own.
    using Header = Layout::ContainerHeader;

    static Member* Items(Header* h) noexcept { return reinterpret_cast<Member*>(h + 1); }
    static const Member* Items(const Header* h) noexcept { return reinterpret_cast<const Member*>(h + 1); }
    // A heap block with room for `capacity` members, holding none yet.
    static Header* Allocate(std::size_t capacity);
    static std::size_t CapacityOf(const Header* h) noexcept { return Layout::CapacityOf(h); }
    // Bytes of the block of a table with room for `capacity` members.
    static std::size_t BlockBytes(std::size_t capacity) noexcept {
        return sizeof(Header) + capacity * sizeof(Member) + (capacity > INDEX_THRESHOLD ? sizeof(uint32_t*) : 0);
    }
    static uint32_t*& IndexOfBlock(Header* h) noexcept {
        return *reinterpret_cast<uint32_t**>(Items(h) + CapacityOf(h));
    }
    static uint32_t* IndexOfBlock(const Header* h) noexcept {
        return CapacityOf(h) > INDEX_THRESHOLD ? *reinterpret_cast<uint32_t* const*>(Items(h) + CapacityOf(h))
                                               : nullptr;
    }
    uint32_t* Index() const noexcept { return H() ? IndexOfBlock(static_cast<const Header*>(H())) : nullptr; }
    void Regrow(std::size_t n);
    void Destroy() noexcept {
        if (!H()) return;
        ReleaseBatch batch;
        DestroyInto(batch);
    }
    void DestroyInto(ReleaseBatch& batch) noexcept {
        Header* h = H();
        if (!h) return;
        Member* items = Items(h);
        for (uint32_t i = 0; i < h->size; ++i) {
            JsonString::DropInto(items[i].first.m_w, batch);
            const uint64_t w = items[i].second.Word();
            if (w & Layout::FORM_MASK) JsonValue::ReleaseInto(w, batch);
        }
        m_w = Layout::TABLE;
        ReleaseBlock(h, batch);
    }
    static void ReleaseBlock(Header* h, ReleaseBatch& batch) noexcept {
        delete[] IndexOfBlock(static_cast<const Header*>(h));
        batch.Block(h, Layout::InArena(h), BlockBytes(h->capacity));
    }

    std::ptrdiff_t IndexOf(std::string_view key) const {
        const Header* h = H();
        if (!h) return -1;
        const uint32_t* index = IndexOfBlock(h);
        if (!index) return ScanFor(key, h->size);
        const std::size_t mask = index[0] - 1;
        const uint32_t* slots = index + 1;
        const Member* items = Items(h);
        for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = slots[i];
            if (slot == 0) return -1;
            const JsonString& k = items[slot - 1].first;
            if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
                return static_cast<std::ptrdiff_t>(slot - 1);
        }
    }
    // Position of the key among the first `count` members, by comparison.
    std::ptrdiff_t ScanFor(std::string_view key, std::size_t count) const {
        const Member* items = H() ? Items(H()) : nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const JsonString& k = items[i].first;
            if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
                return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }
    std::ptrdiff_t ScanFor(const JsonString& key, std::size_t count) const;
    void RebuildIndex(std::size_t forItems);
    // Adds member `item` to the index unless a member with its key is there;
    // answers that member's position, or -1 when the item was added.
    std::ptrdiff_t IndexInsert(std::size_t item);
    std::size_t SlotCount() const noexcept {
        const uint32_t* index = Index();
        return index ? index[0] : 0;
    }
    // Places the members moved in (block room for all of them), a later
    // duplicate key replacing an earlier member's value. With `keysByWord`
    // equal keys have equal words (a decoded document's shared keys), so a
    // small table finds repeats without reading the texts.
    void PlaceMembers(std::span<Member> members, bool keysByWord = false);
    static std::size_t HashOf(std::string_view s) noexcept { return JsonKeyHash::Of(s); }

    Header* H() const noexcept { return Layout::Pointer<Header>(m_w); }
    void SetH(Header* h) noexcept { m_w = Layout::Of(h, Layout::TABLE); }

    uint64_t m_w = Layout::TABLE;
};

static_assert(sizeof(JsonTable) == 8, "a table is one word");

}  // namespace SVCore::Utils

#endif  // HEIST_CORE_JSON_JSON_TABLE_H
