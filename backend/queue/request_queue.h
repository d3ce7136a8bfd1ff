#pragma once
// The queue's map from queue key to item, kept in the order keys were first
// stored: a check walks the items in that order. Replacing the item under a
// key keeps the key's place. Items are shared because the routines of an
// item (its answer and time-out) and the records that depend on it hold it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/queue/queue_item.h"

namespace SVServer::Server {

class RequestQueue {
public:
    using ItemPtr = std::shared_ptr<QueueItem>;

    // The item under the key, or none.
    const ItemPtr* Find(const std::string& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_items[it->second];
    }
    // Stores the item under the key, replacing any item there in its place.
    void Set(const std::string& key, ItemPtr item) {
        auto [it, added] = m_index.try_emplace(key, m_items.size());
        if (added) {
            m_keys.push_back(key);
            m_items.push_back(std::move(item));
        } else {
            m_items[it->second] = std::move(item);
        }
    }
    void Clear() {
        m_index.clear();
        m_keys.clear();
        m_items.clear();
    }

    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    // Keys and items in the queue's order (same positions).
    const std::vector<std::string>& Keys() const { return m_keys; }
    const std::vector<ItemPtr>& Items() const { return m_items; }

private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<std::string> m_keys;
    std::vector<ItemPtr> m_items;
};

}  // namespace SVServer::Server
