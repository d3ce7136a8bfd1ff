#pragma once
// The store's operations on product records as the facade sees them. They
// live in the back-end layer, where the product record is known; the store's
// manager implements this face beside SVCore::IMarketManager, and
// SVServer::MarketAccess reaches it through the store registered with the
// facade.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/services/products/product.h"

namespace SVServer {

class IMarketProducts {
public:
    // The outcome of a purchase.
    enum class PurchaseResult : int32_t { NONE = 0, SUCCESS = 1, SUCCESS_APP_STORE = 2, CANNOT_AFFORD = 3, ERROR = 4 };
    using ProductPtr = std::shared_ptr<Requests::Product>;
    // Receives the product and the outcome once the purchase has ended.
    using PurchaseCallback = std::function<void(ProductPtr, PurchaseResult)>;

    virtual ~IMarketProducts() = default;
    // False when the product has no cost currency; else whether the balance covers its cost.
    virtual bool CanAffordProduct(const ProductPtr& product) = 0;
    virtual bool HasPurchasedProduct(const ProductPtr& product) = 0;
    // None when no product has that id or code.
    virtual ProductPtr GetProductWithClientID(const std::string& clientID) = 0;
    virtual ProductPtr GetProductWithCode(const std::string& code) = 0;
    // Buys the no-ads product (nothing without settings or product).
    virtual void BuyNoAds(PurchaseCallback finishedCallback) = 0;
    virtual void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) = 0;
    // The player holds the subscription's inventory item.
    virtual bool GetSubscribed() = 0;
};

}  // namespace SVServer
