/*
 * Relays store questions and actions to the module, looked up again through the handle on each
 * call so that no pointer is kept between calls. The null test comes first in each condition, so a
 * missing store is never dereferenced. The const methods can call the store's non-const ones
 * because the handle yields a pointer to a non-const store.
 */
#include "core/facade/kestrun.h"

namespace SVCore {

int32_t Kestrun::MarketAccess::GetBalanceForCurrency(const std::string& currencyCode) const {
    IMarketManager* market = m_marketManager.Get();
    // A 0 can mean an empty balance or a missing store; a caller who must tell them apart can
    // check GetMarketManager.
    return market ? market->GetBalanceForCurrency(currencyCode) : 0;
}

void Kestrun::MarketAccess::DoCurrencyTransaction(const std::string& currencyCode, int32_t amount,
                                                  const std::string& description) {
    // Without a store the amount is dropped, not queued for later.
    if (IMarketManager* market = m_marketManager.Get()) market->DoCurrencyTransaction(currencyCode, amount, description);
}

bool Kestrun::MarketAccess::HasPurchasedNoAds() const {
    IMarketManager* market = m_marketManager.Get();
    // While the store is missing, a player who did buy this also reads as false.
    return market && market->HasPurchasedNoAds();
}

bool Kestrun::MarketAccess::HasPurchasedProductWithClientID(const std::string& clientID) const {
    IMarketManager* market = m_marketManager.Get();
    return market && market->HasPurchasedProductWithClientID(clientID);
}

bool Kestrun::MarketAccess::ShowIAPS() const {
    IMarketManager* market = m_marketManager.Get();
    return market && market->ShowIAPS();
}

void Kestrun::MarketAccess::TryToShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups) {
    if (IMarketManager* market = m_marketManager.Get())
        market->TryToShowSpecialOfferAtLocation(location, allowOverOtherPopups);
}

bool Kestrun::MarketAccess::TryShowGameSubscriptionPopUp() {
    IMarketManager* market = m_marketManager.Get();
    return market && market->TryShowGameSubscriptionPopUp();
}

bool Kestrun::MarketAccess::ShowUserRequestedSubscriptionFullScreenPopUp() {
    IMarketManager* market = m_marketManager.Get();
    return market && market->ShowUserRequestedSubscriptionFullScreenPopUp();
}

bool Kestrun::MarketAccess::GetSubscriptionsEnabled() const {
    IMarketManager* market = m_marketManager.Get();
    return market && market->GetSubscriptionsEnabled();
}

bool Kestrun::MarketAccess::GetSubscribed() const {
    IMarketManager* market = m_marketManager.Get();
    return market && market->GetSubscribed();
}

}  // namespace SVCore
