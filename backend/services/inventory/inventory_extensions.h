#pragma once
// Reading helpers for inventory records.

#include <cstdint>
#include <string_view>

#include "backend/services/inventory/inventory.h"

namespace SVServer::Requests {

class InventoryExtensions {
public:
    // The count the inventory holds for the item code; 0 when it holds none.
    static int32_t GetInventoryItemBalance(const Inventory& obj, std::string_view code);
};

}  // namespace SVServer::Requests
