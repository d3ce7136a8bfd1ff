/*
 * Keeps the product catalogue and runs purchases against it. A back-end answer replaces the
 * product list and hands the codes of receipt products to the platform store, whose listing then
 * fills in prices and marks those products as verified. BuyProduct either settles a purchase at
 * once through the ledger or starts a platform purchase that ends later in OnPurchaseCompleted or
 * OnPurchaseFailed; Finish closes both kinds. Completions may also arrive with no purchase
 * running, so booking relies on the saved transaction ids and not on the in-progress mark.
 */
#include "store/economy/product_manager.h"

#include <algorithm>
#include <charconv>

#include "backend/cache/response_object_handler.h"
#include "backend/services/products/product_extensions.h"
#include "core/analytics/economy/currency_transaction_schema.h"
#include "core/analytics/economy/iap_complete_schema.h"
#include "core/analytics/economy/iap_failed_schema.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_products.h"
#include "core/save_data/save_data_manager.h"
#include "core/utils/coroutine_helper.h"
#include "engine/log.h"
#include "store/economy/inventory_item_manager.h"
#include "store/economy/market_manager.h"
#include "store/events/market_events.h"
#include "store/ledger/mutation_history_manager.h"

namespace SVMarket {

namespace {

using SVServer::Requests::Product;
using SVServer::Requests::ProductExtensions;

// Null while there is no core; callers then skip their save step.
SVCore::SaveData::SaveDataManager* SaveData() {
    auto* core = SVCore::Kestrun::Core();
    return core ? core->GetSaveDataManager() : nullptr;
}

std::string Text(const SVServer::Requests::RecordText& t) { return t.value_or(""); }

void SendRecord(std::shared_ptr<SVAnalytics::ClosedSchema> record) {
    if (auto* analytics = SVCore::Kestrun::Analytics()) analytics->AddEvent(std::move(record));
}

}  // namespace

ProductManager::ProductManager() = default;

ProductManager::~ProductManager() {
    // The service holds a raw pointer to this object, so it is taken back before the members go.
    // The pump needs no call here: releasing m_alive ends it at its next check.
    Platform::PurchaseService::SetListener(nullptr);
    if (m_subscribed) SVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &ProductManager::HandleNewPlayer);
}

void ProductManager::Initialise(MarketManager* market, InventoryItemManager* inventoryItemManager,
                                MutationHistoryManager* mutationHistoryManager) {
    m_market = market;
    m_inventoryItemManager = inventoryItemManager;
    m_mutationHistoryManager = mutationHistoryManager;
    // Loaded before the listener is set: a completion delivered again with the ids still unknown
    // would be granted twice.
    LoadProcessedTransactions();
    m_productServer = std::make_unique<SVServer::Requests::ProductServer>(this);
    Platform::PurchaseService::SetListener(this);
    if (auto* host = SVCore::Utils::CoroutineHelper::Instance()) host->Run(PumpPurchaseService(m_alive));
    GetServerProducts(0);
    SVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &ProductManager::HandleNewPlayer);
    m_subscribed = true;
}

// Static and given only a weak pointer, so a coroutine that resumes after the manager is gone
// touches no member; it sees the expired pointer and ends.
Engine::Routine ProductManager::PumpPurchaseService(std::weak_ptr<const bool> alive) {
    while (!alive.expired()) {
        Platform::PurchaseService::Update();
        co_await Engine::NextFrame();
    }
}

void ProductManager::GetServerProducts(int32_t time) { m_productServer->GetProducts(time); }

void ProductManager::SetAnalyticsHandler(SVCore::ModuleHandle<SVCore::IAnalyticsHandler> analyticsHandler) {
    m_analyticsHandler = std::move(analyticsHandler);
}

void ProductManager::HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player) {
    (void)player;
    // The old catalogue stays in use until the new answer arrives and replaces it.
    GetServerProducts(0);
}

// ---- catalogue ----

bool ProductManager::IsPlaceholderPrice(double price) {
    // The shortest decimal text that reads back as the price.
    char buffer[32];
    // Comparing text avoids a tolerance: 0.01 is written as "0.01" and matches, while 0.0100001
    // keeps its extra digits and does not. The buffer has room for the shortest form of a double.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, price);
    return ec == std::errc() && std::string_view(buffer, static_cast<std::size_t>(end - buffer)) == "0.01";
}

// A cached answer takes the same path as a live one, and the later of the two replaces the whole
// catalogue.
void ProductManager::GetProductsCacheSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    ApplyCatalogue(objHandler);
}

void ProductManager::GetProductsSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    ApplyCatalogue(objHandler);
}

void ProductManager::ApplyCatalogue(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    // A missing answer keeps the current catalogue, whereas an answer with no hits empties it.
    if (!objHandler) return;
    m_productCategories.clear();
    for (auto& [id, category] : objHandler->GetHelperObjectsDictionary<SVServer::Requests::ProductCategory>())
        m_productCategories[id] = category;
    // The special offers (helper objects) wait for the special-offer manager.
    std::vector<std::string> nonConsumable, consumable, subscription;
    std::vector<ProductPtr> products;
    for (int32_t i = 0; i < objHandler->GetNumHits(); ++i) {
        auto product = objHandler->GetHitFromIndex<Product>(i);
        if (!product) continue;
        if (product->requiresStoreReceipt) {
            const std::string code = Text(product->code);
            // The subscription type is tested first, so it wins over the consumable flag.
            if (product->productType == "subscription") subscription.push_back(code);
            else if (product->consumable) consumable.push_back(code);
            else nonConsumable.push_back(code);
            // Hides a price that is not yet real: a receipt product at 0.01 shows "-" until
            // OnProductsListed writes the store's own text. Other products keep what the back end
            // sent.
            if (!product->localizedPrice || product->localizedPrice->empty() || IsPlaceholderPrice(product->price))
                product->localizedPrice = "-";
        }
        products.push_back(std::move(product));
    }
    // The verified list is left alone here, so products verified earlier can still be bought while
    // the new listing is pending.
    m_products = std::move(products);
    // A purchase in progress keeps its record; a later listing matches codes.
    Platform::PurchaseService::Initialise(nonConsumable, consumable, subscription);
}

void ProductManager::OnProductsListed(const std::vector<Platform::PurchaseService::ListedProduct>& products) {
    // Rebuilt from nothing, so a product that this listing omits or marks unavailable can no
    // longer be bought through the platform.
    m_storeVerifiedProducts.clear();
    for (const auto& listed : products) {
        if (!listed.available) continue;
        auto it = std::find_if(m_products.begin(), m_products.end(),
                               [&](const ProductPtr& p) { return p->code == listed.productId; });
        if (it == m_products.end()) continue;
        ProductPtr product = *it;
        // The record is shared by both lists, so these writes show in the catalogue and to whoever
        // already holds the product.
        product->localizedPrice = listed.localizedPrice;
        product->currencyCode = listed.isoCurrencyCode;
        product->price = listed.price;
        m_storeVerifiedProducts.push_back(product);
        // Listed products move to the end in listing order: catalogue A, B, C with listing B, A
        // becomes C, B, A. The pointer was copied out first because erase invalidates the
        // iterator.
        m_products.erase(it);
        m_products.push_back(std::move(product));
    }
    // ApplyCatalogue raises no event itself; listeners hear of a new catalogue here, with the
    // store prices merged in.
    MarketEvents::SendProductsFetchedEvent();
}

void ProductManager::PurchaseSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    if (objHandler) {
        for (int32_t i = 0; i < objHandler->GetNumHits(); ++i) {
            auto product = objHandler->GetHitFromIndex<Product>(i);
            if (!product) continue;
            auto it = std::find_if(m_products.begin(), m_products.end(),
                                   [&](const ProductPtr& p) { return p->code == product->code; });
            // Merged by code, not replaced as a whole: a known product keeps its position and an
            // unknown one is appended. Products absent from the answer stay.
            if (it != m_products.end()) *it = product;
            else m_products.push_back(product);
        }
    }
    MarketEvents::SendProductsFetchedEvent();
    if (auto* server = SVCore::Kestrun::Server()) server->WriteOutCache();
}

ProductManager::ProductPtr ProductManager::GetProductWithCode(const std::string& code) const {
    for (const auto& p : m_products)
        if (p->code == code) return p;
    return nullptr;
}

ProductManager::ProductPtr ProductManager::GetProductWithClientID(const std::string& clientID) const {
    for (const auto& p : m_products)
        if (p->clientID == clientID) return p;
    return nullptr;
}

std::vector<ProductManager::ProductPtr> ProductManager::GetAllShopProducts(bool includeInactive) const {
    std::vector<ProductPtr> found;
    for (const auto& p : m_products)
        if (p->showInShop && (includeInactive || p->active)) found.push_back(p);
    return found;
}

std::vector<ProductManager::ProductPtr> ProductManager::GetAllShopProducts(const std::string& category,
                                                                           bool includeInactive) const {
    std::vector<ProductPtr> found;
    for (const auto& p : GetAllShopProducts(includeInactive)) {
        // A product names its category by id, while the caller passes the category's code. If id
        // "7" maps to a category with code "gems", a product with category "7" is found under
        // "gems". A product with an unknown id is left out.
        auto it = m_productCategories.find(Text(p->category));
        if (it != m_productCategories.end() && it->second && it->second->code == category) found.push_back(p);
    }
    return found;
}

// ---- buying ----

bool ProductManager::IsStoreVerified(const ProductPtr& product) const {
    // By code: a later catalogue answer may bring new records of the same products.
    return std::any_of(m_storeVerifiedProducts.begin(), m_storeVerifiedProducts.end(),
                       [&](const ProductPtr& p) { return p->code == product->code; });
}

void ProductManager::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    if (!product) return;
    m_finishedCallback = std::move(finishedCallback);
    // The latest callback receives the running purchase's result.
    if (m_purchaseInProgress) return;
    // Consumables skip the ownership test, since they can be bought repeatedly.
    if (!product->consumable && m_inventoryItemManager && m_inventoryItemManager->HasPurchasedProduct(product.get())) {
        // Owned already: nothing is charged again.
        m_purchaseInProgress = product;
        Finish(PurchaseResult::ERROR);
        return;
    }
    if (product->requiresStoreReceipt) {
        // Marked before the checks and the platform call, so Finish can give the product to the
        // callback and a quick answer finds its purchase.
        m_purchaseInProgress = product;
        if (!IsStoreVerified(product)) {
            Engine::Log::Warning("ProductManager: " + Text(product->code) + " is not listed by the platform store");
            Finish(PurchaseResult::ERROR);
            return;
        }
        // The mark stays set after this return and turns away further purchases until the platform
        // reports completion or failure.
        Platform::PurchaseService::Purchase(Text(product->code));
        return;
    }
    SoftPurchase(product);
}

void ProductManager::SoftPurchase(const ProductPtr& product) {
    if (!m_market || !m_market->CanAffordProduct(product)) {
        Finish(PurchaseResult::CANNOT_AFFORD);
        return;
    }
    const int32_t cost = ProductExtensions::GetCost(*product);
    m_purchaseInProgress = product;
    // The affordability test lets a negative cost through, because a balance is at least 0, so the
    // sign is checked separately.
    if (cost < 0) {
        // Its payment would add money.
        Engine::Log::Error("ProductManager: " + Text(product->code) + " has a negative cost; not bought");
        Finish(PurchaseResult::ERROR);
        return;
    }
    const std::string costCurrency = ProductExtensions::GetCostCurrency(*product);
    // The grant and payment below belong to this batch; an early return added between here and
    // EndBatch would leave it open.
    if (m_mutationHistoryManager) m_mutationHistoryManager->BeginBatch();
    m_inventoryItemManager->PurchaseInventoryItemsFromProduct(product.get());
    m_market->DoCurrencyTransaction(costCurrency, -cost, Text(product->name));
    // The grant and the payment land in one flush.
    if (m_mutationHistoryManager) m_mutationHistoryManager->EndBatch();
    const std::string currencyCode = Text(product->currencyCode);
    SendRecord(std::make_shared<SVAnalytics::CurrencyTransactionSchema>(
        SVAnalytics::CurrencyTransactionSchema::CurrencyType::SOFT, currencyCode, -int64_t{cost},
        m_market->GetBalanceForCurrency(currencyCode), "purchase_with_soft_currency"));
    // Last, so the callback already sees the granted items and the reduced balance.
    Finish(PurchaseResult::SUCCESS);
}

void ProductManager::Finish(PurchaseResult result) {
    // The mark and the callback are both cleared before the call, so the callback may itself start
    // another purchase without being turned away or having its new callback wiped.
    ProductPtr product = std::move(m_purchaseInProgress);
    m_purchaseInProgress = nullptr;
    if (result == PurchaseResult::NONE) return;
    if (!m_finishedCallback) return;
    PurchaseCallback callback = std::move(m_finishedCallback);
    // A moved-from callable is not guaranteed to be empty, so it is cleared explicitly.
    m_finishedCallback = nullptr;
    callback(product, result);
}

// ---- the platform's answers ----

void ProductManager::Grant(const ProductPtr& product) {
    // Lasting products go through the inventory manager, which also answers BuyProduct's ownership
    // test.
    if (!product->consumable) {
        m_inventoryItemManager->AddProductSideEffectsToPlayerInventory(product.get());
        return;
    }
    // A consumable's side effects reach the ledger: currencies to the bank, the rest to the inventory.
    if (!product->sideEffects || !m_mutationHistoryManager) return;
    for (const auto& effect : *product->sideEffects) {
        // An effect without a code is skipped and the others still apply.
        if (!effect || !effect->relatedCode) continue;
        const std::string code(*effect->relatedCode);
        // A "currency" effect with code "gems" and quantity 100, in product "pack1", books 100
        // gems with the description "purchase pack1".
        if (effect->relatedObjectType == "currency")
            m_mutationHistoryManager->DoBankTransaction(code, effect->quantity, "purchase " + Text(product->code));
        else
            m_mutationHistoryManager->DoInventoryTransaction(code, effect->quantity);
    }
}

void ProductManager::OnPurchaseCompleted(const std::string& productId, const std::string& transactionId) {
    // Worked out before Finish clears the mark. A late delivery of one product must not end a
    // running purchase of another.
    const bool inProgress = m_purchaseInProgress && m_purchaseInProgress->code == productId;
    if (m_processedTransactions.count(transactionId)) {
        // Granted before: confirmed again, granted nothing.
        Platform::PurchaseService::ConfirmTransaction(transactionId);
        if (inProgress) Finish(PurchaseResult::SUCCESS);
        return;
    }
    ProductPtr product = GetProductWithCode(productId);
    if (!product) {
        // Left unconfirmed: it returns at the next start, when the catalogue may know it.
        Engine::Log::Error("ProductManager: completion " + transactionId + " for unknown product " + productId +
                           " left unconfirmed");
        return;
    }
    if (m_mutationHistoryManager) m_mutationHistoryManager->BeginBatch();
    Grant(product);
    // The id is saved inside the same batch as the grant. If the run stops before the flush,
    // neither is kept and the next delivery grants; if it stops after the flush but before
    // confirmation, the id is known and the next delivery is just confirmed.
    m_processedTransactions.insert(transactionId);
    SaveProcessedTransactions();
    if (auto* saveData = SaveData()) saveData->SaveToDisk();
    // Grant and transaction id in one flush, before the platform hears of it.
    bool durable = m_mutationHistoryManager ? m_mutationHistoryManager->EndBatch()
                                            : Platform::KeyValueStore::Default().Flush();
    if (durable) Platform::PurchaseService::ConfirmTransaction(transactionId);
    else Engine::Log::Error("ProductManager: transaction " + transactionId + " not durable; left unconfirmed");
    ++m_purchasesCompleted;
    SendRecord(std::make_shared<SVAnalytics::IAPCompleteSchema>(Text(product->code), false,
                                                                 Text(product->currencyCode),
                                                                 static_cast<float>(product->price)));
    // Only the product in progress reaches the callback; a re-delivery is booked without it.
    if (inProgress) Finish(PurchaseResult::SUCCESS);
    // Raised for late deliveries too, which have no callback to announce them.
    MarketEvents::SendProductPurchasedEvent();
}

void ProductManager::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
    if (!m_purchaseInProgress || m_purchaseInProgress->code != productId) {
        Engine::Log::Warning("ProductManager: failure of " + productId + " (" + reason + ") with no such purchase running");
        return;
    }
    // Copied first, because Finish empties m_purchaseInProgress.
    const std::string code = Text(m_purchaseInProgress->code);
    const std::string currency = Text(m_purchaseInProgress->currencyCode);
    const float price = static_cast<float>(m_purchaseInProgress->price);
    Finish(PurchaseResult::ERROR);
    SendRecord(std::make_shared<SVAnalytics::IAPFailedSchema>(code, reason, currency, price));
}

void ProductManager::OnPurchaseRefunded(const std::string& productId, const std::string& transactionId) {
    ProductPtr product = GetProductWithCode(productId);
    if (!product) {
        Engine::Log::Warning("ProductManager: refund " + transactionId + " of unknown product " + productId);
        return;
    }
    // The processed ids are left untouched, so a completion already booked is not granted again
    // after its refund.
    m_inventoryItemManager->RemoveProductSideEffectsFromPlayerInventory(product.get());
    if (auto* saveData = SaveData()) saveData->Save();
}

// Writes the whole set into the save data; OnPurchaseCompleted then asks for the disk save.
void ProductManager::SaveProcessedTransactions() {
    if (auto* saveData = SaveData())
        saveData->SetList<std::string>(SVCore::SaveData::BucketProducts::PROCESSED_PURCHASE_TRANSACTIONS, "",
                                       std::vector<std::string>(m_processedTransactions.begin(),
                                                                m_processedTransactions.end()));
}

void ProductManager::LoadProcessedTransactions() {
    m_processedTransactions.clear();
    if (auto* saveData = SaveData())
        for (std::string& id :
             saveData->GetList<std::string>(SVCore::SaveData::BucketProducts::PROCESSED_PURCHASE_TRANSACTIONS, ""))
            m_processedTransactions.insert(std::move(id));
}

}  // namespace SVMarket
