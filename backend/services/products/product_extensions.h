#pragma once
// Reading helpers for products: price and what a product grants.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/services/products/product.h"

namespace SVServer::Requests {

class ProductExtensions {
public:
    // `value` of the first cost; -1 when the product has no cost.
    static int32_t GetCost(const Product& obj);
    // `relatedCode` of the first cost; "" when there is none.
    static std::string GetCostCurrency(const Product& obj);
    // `relatedCode` of every side effect, in order (entries without a code give "").
    static std::vector<std::string> GetInventoryItemCodes(const Product& obj);
    // Sum of `quantity` over the side effects granting `currencyCode`, held
    // within the 32-bit range.
    static int32_t GetCurrencyQuantity(const Product& obj, std::string_view currencyCode);
};

}  // namespace SVServer::Requests
