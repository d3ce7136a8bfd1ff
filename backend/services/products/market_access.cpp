/*
 * Forwards product questions and purchases to the running store, which is looked up through the
 * facade on each call. When no store is found, questions answer false or null and purchases do
 * nothing.
 */
#include "backend/services/products/market_access.h"

#include <utility>

#include "core/facade/kestrun.h"

namespace SVServer {

IMarketProducts* MarketAccess::GetMarketProducts() {
    // dynamic_cast gives null for a null manager as well as for one that is not an
    // IMarketProducts, so callers have a single case to test.
    SVCore::Kestrun::MarketAccess* access = SVCore::Kestrun::Market();
    // The store lives as long as the start-up sequence; the pointer is for this call only.
    return access ? dynamic_cast<IMarketProducts*>(access->GetMarketManager()) : nullptr;
}

bool MarketAccess::CanAffordProduct(const ProductPtr& product) {
    IMarketProducts* market = GetMarketProducts();
    // False can mean too little money or no store; the caller can't tell which.
    return market && market->CanAffordProduct(product);
}

bool MarketAccess::HasPurchasedProduct(const ProductPtr& product) {
    IMarketProducts* market = GetMarketProducts();
    return market && market->HasPurchasedProduct(product);
}

MarketAccess::ProductPtr MarketAccess::GetProductWithClientID(const std::string& clientID) {
    IMarketProducts* market = GetMarketProducts();
    return market ? market->GetProductWithClientID(clientID) : nullptr;
}

MarketAccess::ProductPtr MarketAccess::GetProductWithCode(const std::string& code) {
    IMarketProducts* market = GetMarketProducts();
    return market ? market->GetProductWithCode(code) : nullptr;
}

void MarketAccess::BuyNoAds(PurchaseCallback finishedCallback) {
    // Without a store the callback is dropped uncalled, so a caller must not count on hearing
    // back.
    if (IMarketProducts* market = GetMarketProducts()) market->BuyNoAds(std::move(finishedCallback));
}

void MarketAccess::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    if (IMarketProducts* market = GetMarketProducts()) market->BuyProduct(product, std::move(finishedCallback));
}

bool MarketAccess::GetSubscribed() {
    IMarketProducts* market = GetMarketProducts();
    return market && market->GetSubscribed();
}

}  // namespace SVServer
