/*
 * Answers questions about a product's price and grants without changing the product. The two cost
 * readers share one helper that picks the first cost, so they always speak of the same entry; the
 * two grant readers walk the side effects. Absent lists and null entries are tolerated throughout.
 */
#include "backend/services/products/product_extensions.h"

#include <algorithm>
#include <limits>

namespace SVServer::Requests {

namespace {

// The pointer is borrowed from the product and is valid only while that cost lives. Null covers an
// absent list, an empty list and a null first entry; later costs are not tried.
const Product::Cost* FirstCost(const Product& obj) {
    if (!obj.costs || obj.costs->empty()) return nullptr;
    return obj.costs->front().get();
}

}  // namespace

int32_t ProductExtensions::GetCost(const Product& obj) {
    const Product::Cost* cost = FirstCost(obj);
    return cost ? cost->value : -1;
}

std::string ProductExtensions::GetCostCurrency(const Product& obj) {
    const Product::Cost* cost = FirstCost(obj);
    return cost && cost->relatedCode ? *cost->relatedCode : std::string();
}

std::vector<std::string> ProductExtensions::GetInventoryItemCodes(const Product& obj) {
    std::vector<std::string> codes;
    if (!obj.sideEffects) return codes;
    for (const auto& effect : *obj.sideEffects) {
        // Null entries are skipped, so a position in the result can differ from the position in
        // `sideEffects`.
        if (effect) codes.push_back(effect->relatedCode.value_or(std::string()));
    }
    return codes;
}

int32_t ProductExtensions::GetCurrencyQuantity(const Product& obj, std::string_view currencyCode) {
    // Summed in 64 bits so that the total can pass the 32-bit range before it is clamped: two
    // grants of 2,000,000,000 make 4,000,000,000 and return 2,147,483,647 instead of wrapping.
    int64_t total = 0;
    if (!obj.sideEffects) return 0;
    for (const auto& effect : *obj.sideEffects) {
        if (effect && effect->relatedCode && *effect->relatedCode == currencyCode) total += effect->quantity;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace SVServer::Requests
