/*
 * Looks up an item's count with find, so asking for an unknown code adds no entry.
 */
#include "backend/services/inventory/inventory_extensions.h"

#include <string>

namespace SVServer::Requests {

int32_t InventoryExtensions::GetInventoryItemBalance(const Inventory& obj, std::string_view code) {
    // The map's default comparator takes no string_view, hence the std::string copy.
    auto it = obj.balances.find(std::string(code));
    return it == obj.balances.end() ? 0 : it->second;
}

}  // namespace SVServer::Requests
