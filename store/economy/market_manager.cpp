/*
 * Answers store questions by routing them to four owned managers, combining their results where
 * one is not enough. A balance is the bank's figure plus the ledger's mutation sum; ownership by
 * client id is a catalogue lookup followed by an inventory check. Before Initialise there are no
 * managers, so queries give 0, false or null and purchase requests do nothing. The product manager
 * calls back into this object for affordability, payment and balance, so it is brought up last and
 * torn down first.
 */
#include "store/economy/market_manager.h"

#include <algorithm>
#include <limits>

#include "backend/services/products/product_extensions.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/store/market_settings.h"
#include "settings/sections/store/subscription_settings.h"
#include "store/economy/bank_manager.h"
#include "store/economy/inventory_item_manager.h"
#include "store/economy/product_manager.h"
#include "store/ledger/mutation_history_manager.h"

namespace SVMarket {

namespace {

// The no-ads product's client id; empty without settings.
std::string NoAdsClientID() {
    auto settings = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    if (!settings || !settings->marketSettings) return "";
    return settings->marketSettings->noAdsClientID.value_or("");
}

}  // namespace

MarketManager::MarketManager() = default;

// The product manager goes first: it reaches the inventory and the ledger.
MarketManager::~MarketManager() {
    m_productManager.reset();
    m_inventoryItemManager.reset();
    m_bankManager.reset();
    // The ledger goes last, because the inventory manager was handed a raw pointer to it.
    m_mutationHistoryManager.reset();
}

void MarketManager::Initialise(IDelegate* del) {
    m_delegate = del;
    m_productManager = std::make_unique<ProductManager>();
    m_bankManager = std::make_unique<BankManager>();
    m_inventoryItemManager = std::make_unique<InventoryItemManager>();
    m_mutationHistoryManager = std::make_unique<MutationHistoryManager>();
    // The ledger is ready before anything can record a change.
    m_mutationHistoryManager->Initialise();
    m_bankManager->Initialise();
    m_inventoryItemManager->Initialise(m_mutationHistoryManager.get());
    // Last, because this call requests the catalogue and begins listening to the platform store,
    // whose answers use the inventory and the ledger.
    m_productManager->Initialise(this, m_inventoryItemManager.get(), m_mutationHistoryManager.get());
}

// A handler given before Initialise is dropped, as no product manager is there to take it.
void MarketManager::SetAnalyticsHandler(SVCore::ModuleHandle<SVCore::IAnalyticsHandler> analyticsHandler) {
    if (m_productManager) m_productManager->SetAnalyticsHandler(std::move(analyticsHandler));
}

int32_t MarketManager::GetBalanceForCurrency(const std::string& currencyCode) {
    if (!m_bankManager || !m_mutationHistoryManager) return 0;
    // Added in 64 bits so that a full bank cannot wrap: 2147483647 plus 10 is cut back to
    // 2147483647, and 5 plus -8 gives 0.
    const int64_t sum = int64_t{m_bankManager->GetCurrencyBalance(currencyCode)} +
                        m_mutationHistoryManager->GetBankMutationSum(currencyCode);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

// A cost equal to the balance is affordable. A product with no cost currency is not, even at cost
// 0.
bool MarketManager::CanAffordProduct(const ProductPtr& product) {
    if (!product) return false;
    const std::string currency = SVServer::Requests::ProductExtensions::GetCostCurrency(*product);
    if (currency.empty()) return false;
    return GetBalanceForCurrency(currency) >= SVServer::Requests::ProductExtensions::GetCost(*product);
}

// The amount is signed, so a payment of 250 arrives as -250. It is not checked against the balance
// here; SoftPurchase asks CanAffordProduct first.
void MarketManager::DoCurrencyTransaction(const std::string& currencyCode, int32_t amount,
                                          const std::string& description) {
    // The soft-currency purchase sends its own record; this one sends none.
    if (m_mutationHistoryManager) m_mutationHistoryManager->DoBankTransaction(currencyCode, amount, description);
}

bool MarketManager::HasPurchasedNoAds() {
    const std::string clientID = NoAdsClientID();
    return !clientID.empty() && HasPurchasedProductWithClientID(clientID);
}

bool MarketManager::HasPurchasedProductWithClientID(const std::string& clientID) {
    // The product must be in the catalogue: until a back-end answer has been applied, this is
    // false even for something the player owns.
    ProductPtr product = GetProductWithClientID(clientID);
    return product && HasPurchasedProduct(product);
}

bool MarketManager::HasPurchasedProduct(const ProductPtr& product) {
    return m_inventoryItemManager && m_inventoryItemManager->HasPurchasedProduct(product.get());
}

MarketManager::ProductPtr MarketManager::GetProductWithClientID(const std::string& clientID) {
    return m_productManager ? m_productManager->GetProductWithClientID(clientID) : nullptr;
}

MarketManager::ProductPtr MarketManager::GetProductWithCode(const std::string& code) {
    return m_productManager ? m_productManager->GetProductWithCode(code) : nullptr;
}

void MarketManager::TryToShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups) {
    // Special offers come with their own manager; until then nothing shows.
    (void)location;
    (void)allowOverOtherPopups;
}

// Asks the inventory directly by item id, so unlike the no-ads check it does not depend on the
// product catalogue.
bool MarketManager::GetSubscribed() {
    auto settings = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    if (!settings || !settings->subscriptionSettings || !m_inventoryItemManager) return false;
    const auto& clientID = settings->subscriptionSettings->subscriptionInventoryItemClientID;
    if (!clientID || clientID->empty()) return false;
    auto item = m_inventoryItemManager->GetInventoryItemWithClientID(std::string(*clientID));
    return item && m_inventoryItemManager->GetPlayerOwnsInventoryItem(item.get());
}

// With no configured id, or no such product in the catalogue, it returns without running the
// callback.
void MarketManager::BuyNoAds(PurchaseCallback finishedCallback) {
    const std::string clientID = NoAdsClientID();
    if (clientID.empty()) return;
    ProductPtr product = GetProductWithClientID(clientID);
    if (!product) return;
    BuyProduct(product, std::move(finishedCallback));
}

void MarketManager::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    if (m_productManager) m_productManager->BuyProduct(product, std::move(finishedCallback));
}

}  // namespace SVMarket
