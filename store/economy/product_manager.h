#pragma once
// The store's catalogue as the back end serves it (GET products), with its
// categories, the platform store's prices merged in for real-money products,
// catalogue lookups and shop lists, and purchases, one at a time.
//
// A soft-currency product is paid and granted at once through the ledger (the
// grant and the payment land in one flush). A real-money product
// (requiresStoreReceipt) is bought through the platform purchase service; a
// completion is booked once per transaction id: its grant and the id are
// flushed before the platform is told to confirm it, an unconfirmed one comes
// back at the next start and is granted then, and a known id is confirmed
// again and granted nothing. Every purchase ends: completion and failure
// clear the in-progress mark and the callback. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/events/server_events.h"
#include "backend/services/products/market_products.h"
#include "backend/services/products/product_category.h"
#include "backend/services/products/product_server.h"
#include "core/facade/module_interfaces.h"
#include "engine/routine.h"
#include "platform/services/purchase_service.h"

namespace SVMarket {

class InventoryItemManager;
class MarketManager;
class MutationHistoryManager;

class ProductManager : public SVServer::Requests::ProductServer::IDelegate,
                       public Platform::PurchaseService::IListener {
public:
    using ProductPtr = SVServer::IMarketProducts::ProductPtr;
    using PurchaseResult = SVServer::IMarketProducts::PurchaseResult;
    using PurchaseCallback = SVServer::IMarketProducts::PurchaseCallback;

    ProductManager();
    ~ProductManager() override;
    ProductManager(const ProductManager&) = delete;
    ProductManager& operator=(const ProductManager&) = delete;

    // The three managers belong to `market`, which outlives this manager.
    // The special-offer manager is not there yet (none).
    void Initialise(MarketManager* market, InventoryItemManager* inventoryItemManager,
                    MutationHistoryManager* mutationHistoryManager);
    void GetServerProducts(int32_t time);
    void SetAnalyticsHandler(SVCore::ModuleHandle<SVCore::IAnalyticsHandler> analyticsHandler);

    bool HasProducts() const { return !m_products.empty(); }
    ProductPtr GetProductWithCode(const std::string& code) const;
    ProductPtr GetProductWithClientID(const std::string& clientID) const;
    std::vector<ProductPtr> GetAllShopProducts(bool includeInactive) const;
    std::vector<ProductPtr> GetAllShopProducts(const std::string& category, bool includeInactive) const;
    const std::vector<ProductPtr>& GetProducts() const { return m_products; }
    const std::vector<ProductPtr>& GetStoreVerifiedProducts() const { return m_storeVerifiedProducts; }
    ProductPtr GetPurchaseInProgress() const { return m_purchaseInProgress; }

    void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback);

    // Back-end answers.
    void GetProductsCacheSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) override;
    void GetProductsSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) override;
    void GetProductsFail() override {}
    // The back end's answer to a product purchase: the products it holds are
    // applied, ProductsFetched raised, then the cache file written at once.
    void PurchaseSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler);

    // The platform purchase service.
    void OnProductsListed(const std::vector<Platform::PurchaseService::ListedProduct>& products) override;
    void OnPurchaseCompleted(const std::string& productId, const std::string& transactionId) override;
    void OnPurchaseFailed(const std::string& productId, const std::string& reason) override;
    void OnPurchaseRefunded(const std::string& productId, const std::string& transactionId) override;

    // Real-money purchases booked in this run (reports).
    int32_t GetPurchasesCompleted() const { return m_purchasesCompleted; }
    // Whether a price is exactly the placeholder 0.01 (decimal comparison).
    static bool IsPlaceholderPrice(double price);

private:
    void HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player);
    void ApplyCatalogue(const SVServer::Server::ResponseHandlerPtr& objHandler);
    void SoftPurchase(const ProductPtr& product);
    void Finish(PurchaseResult result);
    void Grant(const ProductPtr& product);
    void SaveProcessedTransactions();
    void LoadProcessedTransactions();
    bool IsStoreVerified(const ProductPtr& product) const;
    static Engine::Routine PumpPurchaseService(std::weak_ptr<const bool> alive);

    std::unique_ptr<SVServer::Requests::ProductServer> m_productServer;
    std::vector<ProductPtr> m_products;
    std::vector<ProductPtr> m_storeVerifiedProducts;
    std::map<std::string, std::shared_ptr<SVServer::Requests::ProductCategory>> m_productCategories;
    ProductPtr m_purchaseInProgress;
    PurchaseCallback m_finishedCallback;
    SVCore::ModuleHandle<SVCore::IAnalyticsHandler> m_analyticsHandler;
    // Owned by the market manager, which outlives this manager.
    MarketManager* m_market = nullptr;
    InventoryItemManager* m_inventoryItemManager = nullptr;
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    // Platform transactions already granted (kept in the save bucket).
    std::set<std::string> m_processedTransactions;
    int32_t m_purchasesCompleted = 0;
    // Expires with the manager; the purchase service's pump watches it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    bool m_subscribed = false;
};

}  // namespace SVMarket
