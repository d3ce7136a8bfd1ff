#pragma once
// The product half of the facade's store access: the operations whose
// arguments or answers are product records. The others stand on
// SVCore::Kestrun::MarketAccess. Every operation requires the store: while no
// store with a product face is registered they do nothing, answer false or
// none, and call no callback.

#include <string>

#include "backend/services/products/market_products.h"

namespace SVServer {

class MarketAccess {
public:
    using ProductPtr = IMarketProducts::ProductPtr;
    using PurchaseCallback = IMarketProducts::PurchaseCallback;

    static bool CanAffordProduct(const ProductPtr& product);
    static bool HasPurchasedProduct(const ProductPtr& product);
    static ProductPtr GetProductWithClientID(const std::string& clientID);
    static ProductPtr GetProductWithCode(const std::string& code);
    static void BuyNoAds(PurchaseCallback finishedCallback);
    static void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback);
    static bool GetSubscribed();

    // The registered store's product face (for this call only), or none.
    static IMarketProducts* GetMarketProducts();
};

}  // namespace SVServer
