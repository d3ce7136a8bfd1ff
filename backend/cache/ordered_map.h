#pragma once
// A map from text keys to values that keeps insertion order: a replaced value
// keeps its place, look-up is hashed, removal keeps the others in order.
// Pointers to values stay valid until their entry is removed.

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SVServer::Server {

template <class V>
class OrderedMap {
public:
    using Entry = std::pair<const std::string, V>;
    using const_iterator = typename std::list<Entry>::const_iterator;
    using iterator = typename std::list<Entry>::iterator;

    OrderedMap() = default;
    OrderedMap(const OrderedMap&) = delete;
    OrderedMap& operator=(const OrderedMap&) = delete;
    // A moved list keeps its nodes, so the index stays valid.
    OrderedMap(OrderedMap&& other) noexcept = default;
    OrderedMap& operator=(OrderedMap&& other) noexcept = default;

    V* Find(std::string_view key) {
        const std::size_t slot = Lookup(key, Tag(key));
        return slot == NONE ? nullptr : &m_slots[slot].item->second;
    }
    const V* Find(std::string_view key) const {
        const std::size_t slot = Lookup(key, Tag(key));
        return slot == NONE ? nullptr : &m_slots[slot].item->second;
    }
    bool Contains(std::string_view key) const { return Lookup(key, Tag(key)) != NONE; }

    // Inserts at the end, or replaces in place.
    V& Set(const std::string& key, V value) {
        const std::size_t tag = Tag(key);
        if (const std::size_t slot = Lookup(key, tag); slot != NONE) {
            V& held = m_slots[slot].item->second;
            held = std::move(value);
            return held;
        }
        return Append(key, std::move(value), tag);
    }
    // Inserts `value` at the end when `key` is absent (inserted = true);
    // otherwise leaves `value` untouched. Either way answers the value held.
    V& Insert(const std::string& key, V&& value, bool& inserted) {
        const std::size_t tag = Tag(key);
        if (const std::size_t slot = Lookup(key, tag); slot != NONE) {
            inserted = false;
            return m_slots[slot].item->second;
        }
        inserted = true;
        return Append(key, std::move(value), tag);
    }
    // Sizes the index for `count` entries in all, so that filling it up to
    // that rebuilds nothing.
    void Reserve(std::size_t count) {
        if (m_slots.size() < count * 2) Rebuild(SlotsFor(count));
    }
    bool Erase(std::string_view key) {
        const std::size_t slot = Lookup(key, Tag(key));
        if (slot == NONE) return false;
        m_items.erase(m_slots[slot].item);
        RemoveSlot(slot);
        return true;
    }
    void Clear() {
        m_slots.clear();
        m_items.clear();
    }

    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    // The index: open addressing with linear probing over a power-of-two
    // table at most half full, one slot per entry and no block of its own
    // per entry. A slot holds its entry's node and hash; the hash's top bit
    // marks the slot used.
    struct Slot {
        iterator item{};
        std::size_t tag = 0;
    };
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    static constexpr std::size_t USED = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

    static std::size_t Tag(std::string_view key) { return std::hash<std::string_view>{}(key) | USED; }

    std::size_t Lookup(std::string_view key, std::size_t tag) const {
        if (m_slots.empty()) return NONE;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.tag == 0) return NONE;
            if (slot.tag == tag && slot.item->first == key) return i;
        }
    }
    V& Append(const std::string& key, V&& value, std::size_t tag) {
        m_items.emplace_back(key, std::move(value));
        if (m_slots.size() < m_items.size() * 2) Rebuild(SlotsFor(m_items.size()));
        else Place(std::prev(m_items.end()), tag);
        return m_items.back().second;
    }
    // A power of two, at least twice `count`, 16 at least.
    static std::size_t SlotsFor(std::size_t count) {
        std::size_t n = 16;
        while (n < count * 2) n *= 2;
        return n;
    }
    void Place(iterator item, std::size_t tag) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = tag & mask;
        while (m_slots[i].tag != 0) i = (i + 1) & mask;
        m_slots[i] = Slot{item, tag};
    }
    void Rebuild(std::size_t slotCount) {
        m_slots.assign(slotCount, Slot{});
        for (auto it = m_items.begin(); it != m_items.end(); ++it) Place(it, Tag(it->first));
    }
    // Empties slot `hole` and shifts back the entries after it that probed past it.
    void RemoveSlot(std::size_t hole) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t j = (hole + 1) & mask; m_slots[j].tag != 0; j = (j + 1) & mask) {
            const std::size_t home = m_slots[j].tag & mask;
            if (((j - home) & mask) >= ((j - hole) & mask)) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = Slot{};
    }

    std::list<Entry> m_items;
    std::vector<Slot> m_slots;
};

}  // namespace SVServer::Server
