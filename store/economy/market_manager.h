#pragma once
// The store module: one plain object, made by the start-up sequence (its
// constructor does no work), registered with the facade before Initialise,
// and kept for the whole run. It owns the store's managers and answers every
// store question of the rest of the system through both facade faces
// (SVCore::IMarketManager and SVServer::IMarketProducts).
//
// Until special offers and the subscription upsell exist,
// TryToShowSpecialOfferAtLocation does nothing and the subscription
// operations answer false. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "backend/services/products/market_products.h"
#include "core/facade/module_interfaces.h"

namespace Engine {
class GameObject;
}

namespace SVMarket {

class BankManager;
class InventoryItemManager;
class MutationHistoryManager;
class ProductManager;

class MarketManager : public SVCore::IMarketManager, public SVServer::IMarketProducts {
public:
    // What the store reads from its scene component.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual Engine::GameObject* GetSpecialOfferTemplate() = 0;
        virtual Engine::GameObject* GetSubscriptionFullScreenTemplate() = 0;
        virtual bool GetSubscriptionsClientSwitchEnabled() = 0;
    };

    MarketManager();
    ~MarketManager() override;
    MarketManager(const MarketManager&) = delete;
    MarketManager& operator=(const MarketManager&) = delete;

    // `del` (the boot scene's MarketInterface, or none) is a scene component
    // of the persistent boot object; it is held as given and read only
    // through the delegate calls while the store runs.
    void Initialise(IDelegate* del);

    // ---- SVCore::IMarketManager ----
    int32_t GetBalanceForCurrency(const std::string& currencyCode) override;
    void DoCurrencyTransaction(const std::string& currencyCode, int32_t amount,
                               const std::string& description) override;
    bool HasPurchasedNoAds() override;
    bool HasPurchasedProductWithClientID(const std::string& clientID) override;
    bool ShowIAPS() override { return true; }
    void TryToShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups) override;
    bool TryShowGameSubscriptionPopUp() override { return false; }
    bool ShowUserRequestedSubscriptionFullScreenPopUp() override { return false; }
    bool GetSubscriptionsEnabled() override { return false; }
    bool TryShowBootSubscriptionPopUp() override { return false; }
    void SetAnalyticsHandler(SVCore::ModuleHandle<SVCore::IAnalyticsHandler> analyticsHandler) override;
    bool GetSubscribed() override;

    // ---- SVServer::IMarketProducts ----
    bool CanAffordProduct(const ProductPtr& product) override;
    bool HasPurchasedProduct(const ProductPtr& product) override;
    ProductPtr GetProductWithClientID(const std::string& clientID) override;
    ProductPtr GetProductWithCode(const std::string& code) override;
    void BuyNoAds(PurchaseCallback finishedCallback) override;
    void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) override;

    // The managers (none before Initialise), for this call only.
    ProductManager* GetProductManager() const { return m_productManager.get(); }
    BankManager* GetBankManager() const { return m_bankManager.get(); }
    InventoryItemManager* GetInventoryItemManager() const { return m_inventoryItemManager.get(); }
    MutationHistoryManager* GetMutationHistoryManager() const { return m_mutationHistoryManager.get(); }
    IDelegate* GetDelegate() const { return m_delegate; }

private:
    std::unique_ptr<ProductManager> m_productManager;
    std::unique_ptr<BankManager> m_bankManager;
    std::unique_ptr<InventoryItemManager> m_inventoryItemManager;
    std::unique_ptr<MutationHistoryManager> m_mutationHistoryManager;
    IDelegate* m_delegate = nullptr;
};

}  // namespace SVMarket
