/*
 * Grows, copies, fills and searches a table whose members lie in insertion order in one block,
 * reached through a single word. Set, Erase and PlaceMembers keep the member count and the
 * optional hash index in step: tables over 16 members are looked up by index, smaller ones are
 * scanned. Index entries are positions, not addresses, so they survive a move to a bigger block
 * but not an erase. A block with enough room has to be in place before members or index entries
 * are written.
 */
#include "core/json/json_table.h"

#include <stdexcept>

namespace SVCore::Utils {

JsonTable::Header* JsonTable::Allocate(std::size_t capacity) {
    if (capacity > UINT32_MAX / 4) throw std::length_error("JSON table too long");
    auto* h = static_cast<Header*>(JsonBlockCache::Allocate(BlockBytes(capacity)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(capacity);
    if (capacity > INDEX_THRESHOLD) IndexOfBlock(h) = nullptr;
    return h;
}

// Needs n to be at least the current size. Allocate comes first, so if it throws the table is
// unchanged.
void JsonTable::Regrow(std::size_t n) {
    Header* bigger = Allocate(n);
    if (Header* h = H()) {
        // Members move as their words; the index moves over as it is.
        std::memcpy(static_cast<void*>(Items(bigger)), Items(h), h->size * sizeof(Member));
        bigger->size = h->size;
        uint32_t* index = IndexOfBlock(static_cast<const Header*>(h));
        // ReleaseBlock deletes the index it finds in the old block; without this the array about
        // to be handed over would be freed too.
        if (CapacityOf(h) > INDEX_THRESHOLD) IndexOfBlock(h) = nullptr;
        if (index && n > INDEX_THRESHOLD) IndexOfBlock(bigger) = index;
        else delete[] index;
        SetH(bigger);
        ReleaseBatch batch;
        ReleaseBlock(h, batch);
        return;
    }
    SetH(bigger);
}

JsonTable::JsonTable(std::initializer_list<Member> members) {
    for (const auto& m : members) Set(m.first, m.second);
}

JsonTable::JsonTable(const JsonTable& other) {
    const std::size_t n = other.Size();
    if (n == 0) return;
    SetH(Allocate(n));
    Header* h = H();
    const Member* from = Items(other.H());
    Member* to = Items(h);
    for (std::size_t i = 0; i < n; ++i) {
        new (to + i) Member(from[i]);
        ++h->size;
    }
    if (other.Index()) RebuildIndex(n);
}

JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) {
        // The copy is complete before the old members go, so `other` may be a table nested inside
        // this one, and a throw while copying leaves this table as it was.
        JsonTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::ptrdiff_t JsonTable::ScanFor(const JsonString& key, std::size_t count) const {
    const Member* items = Items(H());
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::ptrdiff_t JsonTable::IndexInsert(std::size_t item) {
    uint32_t* index = IndexOfBlock(H());
    const std::size_t mask = index[0] - 1;
    uint32_t* slots = index + 1;
    const Member* items = Items(H());
    const JsonString& key = items[item].first;
    // Linear probing wraps at the mask and ends because at least half the slots are empty.
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (slot == 0) {
            slots[i] = static_cast<uint32_t>(item + 1);
            return -1;
        }
        if (items[slot - 1].first == key) return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

void JsonTable::RebuildIndex(std::size_t forItems) {
    std::size_t n = 64;
    while (n < forItems * 2) n *= 2;
    auto* index = new uint32_t[n + 1]();  // zero-filled: every slot empty
    index[0] = static_cast<uint32_t>(n);
    uint32_t*& slot = IndexOfBlock(H());
    delete[] slot;
    slot = index;
    for (std::size_t i = 0; i < H()->size; ++i) IndexInsert(i);
}

// Expects an empty table whose block has room for all the members. Each is moved to the end first
// and then looked up, since IndexInsert reads the key from the block.
void JsonTable::PlaceMembers(std::span<Member> members, bool keysByWord) {
    Header* h = H();
    if (members.size() > INDEX_THRESHOLD) RebuildIndex(members.size());
    const bool indexed = IndexOfBlock(static_cast<const Header*>(h)) != nullptr;
    Member* items = Items(h);
    // One bit (six bits of a mix) per key placed so far, of its word when keys
    // compare by word, else of its size and first bytes: a key whose bit is
    // clear is new, without a scan.
    uint64_t seen = 0;
    // An indexed table reads every key's text to hash it; in a large document
    // those texts were written long before, so they are fetched a few members ahead.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (indexed && k + AHEAD < members.size()) {
            const uint64_t ahead = members[k + AHEAD].first.m_w;
            if ((ahead & Layout::FORM_MASK) == Layout::TEXT) __builtin_prefetch(Layout::Pointer(ahead));
        }
        Member& m = members[k];
        const std::size_t item = h->size;
        new (items + item) Member(std::move(m));
        ++h->size;
        std::ptrdiff_t earlier = -1;
        if (indexed) {
            earlier = IndexInsert(item);
        } else if (keysByWord) {
            const uint64_t key = items[item].first.m_w;
            // The top six bits of the product choose one of 64 bits. Different keys may share one,
            // which costs a scan but never a wrong match.
            const uint64_t bit = uint64_t{1} << ((key * 0x9E3779B97F4A7C15ULL) >> 58);
            const bool maybeSeen = (seen & bit) != 0;
            seen |= bit;
            if (maybeSeen)
                for (std::size_t i = 0; i < item; ++i)
                    if (items[i].first.m_w == key) {
                        earlier = static_cast<std::ptrdiff_t>(i);
                        break;
                    }
        } else {
            // By the key's size and first bytes: equal keys have equal bits.
            const uint64_t w = items[item].first.m_w;
            uint64_t content = w;
            if ((w & Layout::FORM_MASK) == Layout::TEXT) {
                const std::size_t n = Layout::TextSize(w);
                content = 0;
                std::memcpy(&content, Layout::TextBytes(w), n < sizeof content ? n : sizeof content);
                // Keys such as `position_x` and `position_y` agree in size and first eight bytes,
                // so they get the same bit and ScanFor has to tell them apart.
                content ^= n;
            }
            const uint64_t bit = uint64_t{1} << ((content * 0x9E3779B97F4A7C15ULL) >> 58);
            const bool maybeSeen = (seen & bit) != 0;
            seen |= bit;
            if (maybeSeen) earlier = ScanFor(items[item].first, item);
        }
        if (earlier >= 0) {
            // For keys a, b, a the third value moves into position 0, the count drops back to 2
            // and the next member reuses position 2. IndexInsert wrote no entry for the repeat, so
            // the index needs no repair.
            items[static_cast<std::size_t>(earlier)].second = std::move(items[item].second);
            --h->size;
            items[item].~Member();
        }
    }
    // Repeated keys may leave a table small enough to go without its index
    // (a table has one exactly while it holds more than INDEX_THRESHOLD members).
    if (indexed && h->size <= INDEX_THRESHOLD) {
        // Set adds to the index only above the threshold, so an index kept here would miss keys
        // added later.
        uint32_t*& index = IndexOfBlock(h);
        delete[] index;
        index = nullptr;
    }
}

JsonTable JsonTable::FromMembers(std::span<Member> members) {
    JsonTable table;
    if (members.empty()) return table;
    table.SetH(Allocate(members.size()));
    table.PlaceMembers(members);
    return table;
}

JsonValue& JsonTable::Set(std::string_view key, JsonValue value) {
    auto idx = IndexOf(key);
    if (idx >= 0) {
        JsonValue& slot = Items(H())[static_cast<std::size_t>(idx)].second;
        slot = std::move(value);
        return slot;
    }
    JsonString name(key);  // before growing: the key may be a text inside this table
    const std::size_t n = Size();
    if (n == (H() ? CapacityOf(H()) : 0)) Regrow(n < 4 ? 4 : n * 2);
    Header* h = H();
    Member* items = Items(h);
    new (items + n) Member(std::move(name), std::move(value));
    ++h->size;
    if (h->size > INDEX_THRESHOLD) {
        // The 17th member finds no index (0 < 34) and builds one of 64 slots; that lasts through
        // 32 members, and the 33rd (64 < 66) brings 128.
        if (SlotCount() < std::size_t{h->size} * 2) RebuildIndex(h->size);
        else IndexInsert(n);
    }
    return items[n].second;
}

bool JsonTable::Erase(std::string_view key) {
    auto idx = IndexOf(key);
    if (idx < 0) return false;
    Header* h = H();
    Member* items = Items(h);
    const std::size_t n = h->size;
    for (auto i = static_cast<std::size_t>(idx); i + 1 < n; ++i) items[i] = std::move(items[i + 1]);
    items[n - 1].~Member();
    --h->size;
    if (h->size > INDEX_THRESHOLD) {
        // Members after the erased one have moved down a position, so their old entries would
        // point at the wrong places.
        RebuildIndex(h->size);
    } else if (CapacityOf(h) > INDEX_THRESHOLD) {
        uint32_t*& index = IndexOfBlock(h);
        delete[] index;
        index = nullptr;
    }
    return true;
}

// Order counts: the same members inserted in a different order compare unequal.
bool JsonTable::operator==(const JsonTable& other) const {
    const std::size_t n = Size();
    if (n != other.Size()) return false;
    const Member* a = begin();
    const Member* b = other.begin();
    for (std::size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace SVCore::Utils
