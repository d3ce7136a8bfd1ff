#pragma once
// A map from text keys to values that keeps insertion order: a replaced value
// keeps its place, look-up is hashed, removal keeps the others in order.

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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
    OrderedMap(OrderedMap&& other) noexcept = default;
    OrderedMap& operator=(OrderedMap&& other) noexcept = default;

    V* Find(std::string_view key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second;
    }
    const V* Find(std::string_view key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second;
    }
    bool Contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }

    // Inserts at the end, or replaces in place.
    V& Set(const std::string& key, V value) {
        if (V* held = Find(key)) {
            *held = std::move(value);
            return *held;
        }
        m_items.emplace_back(key, std::move(value));
        auto last = std::prev(m_items.end());
        m_index.emplace(std::string_view(last->first), last);
        return last->second;
    }
    bool Erase(std::string_view key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        auto item = it->second;
        m_index.erase(it);
        m_items.erase(item);
        return true;
    }
    void Clear() {
        m_index.clear();
        m_items.clear();
    }

    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::list<Entry> m_items;
    // Keys view the strings held by m_items (list nodes never move).
    std::unordered_map<std::string_view, iterator, Hash, std::equal_to<>> m_index;
};

}  // namespace SVServer::Server
