/*
 * Combines three sources of ownership: the last inventory answer, the pending sums of the ledger
 * and a locally saved set of item codes. Ownership tests take them in that order and stop at the
 * first hit, while quantities add up only the first two. Initialise must run first, as it sets the
 * ledger pointer, loads the saved set and creates the request object. A catalogue answer replaces
 * all lookup tables together, and the lookup methods then search those.
 */
#include "store/economy/inventory_item_manager.h"

#include "backend/cache/response_object_handler.h"
#include "backend/services/inventory/inventory.h"
#include "backend/services/inventory/inventory_extensions.h"
#include "core/analytics/economy/game_item_schema.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_products.h"
#include "core/save_data/save_data_manager.h"
#include "engine/log.h"
#include "store/events/market_events.h"
#include "store/ledger/mutation_history_manager.h"

namespace SVMarket {

namespace {

// Null while there is no core, so loading and saving must check the result.
SVCore::SaveData::SaveDataManager* SaveData() {
    auto* core = SVCore::Kestrun::Core();
    return core ? core->GetSaveDataManager() : nullptr;
}

}  // namespace

InventoryItemManager::InventoryItemManager() = default;

InventoryItemManager::~InventoryItemManager() {
    if (m_subscribed)
        SVServer::Events::ServerEvents::NewPlayer.Unsubscribe(this, &InventoryItemManager::HandleNewPlayer);
}

void InventoryItemManager::Initialise(MutationHistoryManager* mutationHistoryManager) {
    m_mutationHistoryManager = mutationHistoryManager;
    // The ledger pointer and the saved set are in place before the first request, so an ownership
    // question raised by an answer already sees both.
    LoadClientPurchases();
    m_inventoryServer = std::make_unique<SVServer::Requests::InventoryServer>(this);
    Request();
    SVServer::Events::ServerEvents::NewPlayer.Subscribe(this, &InventoryItemManager::HandleNewPlayer);
    m_subscribed = true;
}

// Needs the request object that Initialise creates; the pointer is not checked here.
void InventoryItemManager::Request() {
    m_inventoryServer->GetInventoryItems(0);
    m_inventoryServer->GetInventory(0);
}

void InventoryItemManager::HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player) {
    (void)player;
    Request();
}

// ---- answers ----

void InventoryItemManager::InventorySuccess(const SVServer::Server::ResponseHandlerPtr& responseObjectHandler) {
    // Stored before the event, so a listener that asks for a balance gets the new answer.
    m_responseObjectHandler = responseObjectHandler;
    MarketEvents::SendInventoryFetchedEvent();
}

void InventoryItemManager::InventoryCacheSuccess(const SVServer::Server::ResponseHandlerPtr& responseObjectHandler) {
    // Balances read from a cached answer just as from a fresh one, but no fetched event goes out.
    m_responseObjectHandler = responseObjectHandler;
}

void InventoryItemManager::SetInventoryItems(
    const std::vector<InventoryItemPtr>& inventoryitems,
    const std::vector<std::shared_ptr<SVServer::Requests::InventoryGroup>>& inventoryGroups,
    const std::vector<std::shared_ptr<SVServer::Requests::InventoryCategory>>& inventoryCategories,
    const std::vector<std::shared_ptr<SVServer::Requests::ItemRarity>>& itemRarities) {
    std::vector<InventoryItemPtr> items;
    std::map<std::string, InventoryItemPtr> byCode;
    for (const auto& item : inventoryitems) {
        // Null items are dropped here, which is why the lookups can dereference list entries
        // without a check.
        if (!item) continue;
        items.push_back(item);
        // A repeated code is an error of the data: the first item keeps the code.
        const std::string code = item->code.value_or("");
        // emplace leaves an existing entry alone. The repeated item still stays in the list: codes
        // A, A, B give three list entries but two map entries.
        if (!byCode.emplace(code, item).second)
            Engine::Log::Warning("InventoryItemManager: item code \"" + code + "\" is repeated in the catalogue");
    }
    // From here on the optional holds a value even if the list is empty, which tells an empty
    // catalogue from one that has not arrived.
    m_inventoryItems = std::move(items);
    m_inventoryItemsByCode = std::move(byCode);
    m_inventoryGroups.clear();
    // Keyed by object ID, and on a repeated key the later group replaces the earlier one, the
    // reverse of the rule for items.
    for (const auto& group : inventoryGroups)
        if (group) m_inventoryGroups[group->objectID.value_or("")] = group;
    m_inventoryCategories.clear();
    // Keyed by code, not by object ID; here too the last entry of a repeated key stays.
    for (const auto& category : inventoryCategories)
        if (category) m_inventoryCategories[category->code.value_or("")] = category;
    // Copied as received, null entries included, so loops over the rarities must test each
    // pointer.
    m_itemRarities = itemRarities;
    // Sent last, so listeners find items, groups, categories and rarities all from the same
    // answer.
    MarketEvents::SendInventoryItemsFetchedEvent();
}

// ---- ownership ----

int32_t InventoryItemManager::InventoryBalance(const std::string& code) const {
    if (!m_responseObjectHandler) return 0;
    auto inventory = m_responseObjectHandler->GetHitFromIndex<SVServer::Requests::Inventory>(0);
    // The helper object is used only when the index lookup yields no inventory.
    if (!inventory) inventory = m_responseObjectHandler->GetHelperObject<SVServer::Requests::Inventory>();
    return inventory ? SVServer::Requests::InventoryExtensions::GetInventoryItemBalance(*inventory, code) : 0;
}

bool InventoryItemManager::OwnsItemCode(const std::string& code) const {
    // The sources are tested one by one, not summed, and a negative balance counts because the
    // test is for non-zero.
    if (InventoryBalance(code) != 0) return true;
    if (m_mutationHistoryManager && m_mutationHistoryManager->GetInventoryItemBalance(code) != 0) return true;
    return m_clientNonConsumablePurchases.count(code) != 0;
}

bool InventoryItemManager::GetPlayerOwnsInventoryItem(const SVServer::Requests::InventoryItem* invItem) const {
    return invItem && OwnsItemCode(invItem->code.value_or(""));
}

bool InventoryItemManager::HasPurchasedProduct(const SVServer::Requests::Product* product) const {
    if (!product || !product->sideEffects) return false;
    // Stays false when no effect carries a code, so such a product is not reported as purchased
    // merely because no check failed. With effects A, no code, B, only A and B are tested.
    bool any = false;
    for (const auto& effect : *product->sideEffects) {
        if (!effect || !effect->relatedCode) continue;
        any = true;
        if (!OwnsItemCode(std::string(*effect->relatedCode))) return false;
    }
    return any;
}

int32_t InventoryItemManager::GetPlayerInventoryQuantityOfInventoryItem(
    const SVServer::Requests::InventoryItem* invItem) const {
    if (!invItem) return 0;
    const std::string code = invItem->code.value_or("");
    // Added in 64 bits and then clamped, since two large 32-bit balances could overflow:
    // 2147483647 plus 1 returns 2147483647. The client-owned set adds nothing, so an item owned
    // only through it has quantity 0.
    const int64_t sum = int64_t{InventoryBalance(code)} +
                        (m_mutationHistoryManager ? m_mutationHistoryManager->GetInventoryItemBalance(code) : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---- changes ----

void InventoryItemManager::PurchaseInventoryItemsFromProduct(const SVServer::Requests::Product* product) {
    if (!product || !product->sideEffects || !m_mutationHistoryManager) return;
    const std::string context = "purchase from product " + product->code.value_or("");
    for (const auto& effect : *product->sideEffects) {
        if (!effect) continue;
        const std::string code = effect->relatedCode.value_or("");
        // The ledger change does not depend on analytics; without an analytics object only the
        // record is left out.
        m_mutationHistoryManager->DoInventoryTransaction(code, effect->quantity);
        if (auto* analytics = SVCore::Kestrun::Analytics())
            analytics->AddEvent(SVAnalytics::GameItemSchema(code, effect->quantity, context));
    }
}

void InventoryItemManager::AddProductSideEffectsToPlayerInventory(const SVServer::Requests::Product* product) {
    // Consumables stay out because the set holds codes without counts and could not tell one unit
    // from two.
    if (!product || product->consumable || !product->sideEffects) return;
    for (const auto& effect : *product->sideEffects)
        if (effect && effect->relatedCode) m_clientNonConsumablePurchases.insert(std::string(*effect->relatedCode));
    // Written once after the loop, so one call makes one save however many codes it adds.
    SaveClientPurchases();
}

void InventoryItemManager::RemoveProductSideEffectsFromPlayerInventory(const SVServer::Requests::Product* product) {
    // The same conditions as for adding, so whatever that method refuses to insert is not erased
    // here either. Erasing an absent code changes nothing, yet the list is written again.
    if (!product || product->consumable || !product->sideEffects) return;
    for (const auto& effect : *product->sideEffects)
        if (effect && effect->relatedCode) m_clientNonConsumablePurchases.erase(std::string(*effect->relatedCode));
    SaveClientPurchases();
}

void InventoryItemManager::SaveClientPurchases() {
    // Replaces the whole saved list with the set, in sorted order. Without a save data manager the
    // change lives in memory only.
    if (auto* saveData = SaveData())
        saveData->SetList<std::string>(
            SVCore::SaveData::BucketProducts::CLIENT_NON_CONSUMABLE_PURCHASES, "",
            std::vector<std::string>(m_clientNonConsumablePurchases.begin(), m_clientNonConsumablePurchases.end()));
}

void InventoryItemManager::LoadClientPurchases() {
    // Cleared first so the set mirrors the save instead of merging with it; with no save data
    // manager it ends up empty.
    m_clientNonConsumablePurchases.clear();
    if (auto* saveData = SaveData())
        for (std::string& code :
             saveData->GetList<std::string>(SVCore::SaveData::BucketProducts::CLIENT_NON_CONSUMABLE_PURCHASES, ""))
            m_clientNonConsumablePurchases.insert(std::move(code));
}

// ---- lookups ----

InventoryItemManager::InventoryItemPtr InventoryItemManager::GetInventoryItem(const std::string& code) const {
    // For a repeated code this gives the first item of the catalogue, as SetInventoryItems kept
    // it.
    auto it = m_inventoryItemsByCode.find(code);
    return it == m_inventoryItemsByCode.end() ? nullptr : it->second;
}

InventoryItemManager::InventoryItemPtr InventoryItemManager::GetInventoryItemWithClientID(
    const std::string& clientID) const {
    if (!m_inventoryItems) return nullptr;
    // A linear search in catalogue order, so the first of several matching items is returned.
    for (const auto& item : *m_inventoryItems)
        if (item->clientID == clientID) return item;
    return nullptr;
}

std::vector<InventoryItemManager::InventoryItemPtr> InventoryItemManager::GetInventoryItemsByCategory(
    const std::string& categoryCode) const {
    std::vector<InventoryItemPtr> found;
    auto category = m_inventoryCategories.find(categoryCode);
    if (category == m_inventoryCategories.end() || !m_inventoryItems) return found;
    // Items refer to their category by object ID, not by code, so the code is first turned into
    // that ID. A category without an ID matches no item.
    const auto id = category->second->objectID;
    for (const auto& item : *m_inventoryItems)
        if (id && item->categoryID == std::string(*id)) found.push_back(item);
    return found;
}

std::vector<InventoryItemManager::InventoryItemPtr> InventoryItemManager::GetInventoryItemsByRarity(
    const std::string& rarity) const {
    std::vector<InventoryItemPtr> found;
    // The loop runs to the end, so the last rarity with this code decides, whereas
    // GetInventoryItemRarietyWithID returns the first match. Items are then matched by the object
    // ID of that rarity.
    std::shared_ptr<SVServer::Requests::ItemRarity> last;
    for (const auto& r : m_itemRarities)
        if (r && r->code == rarity) last = r;
    if (!last || !last->objectID || !m_inventoryItems) return found;
    for (const auto& item : *m_inventoryItems)
        if (item->itemRarityID == std::string(*last->objectID)) found.push_back(item);
    return found;
}

std::string InventoryItemManager::GetCategoryCode(const std::string& categoryID) const {
    // The reverse of the map's own lookup: it scans the values for the object ID and returns the
    // key. Should several match, the code that sorts first wins; an unknown ID gives an empty
    // string.
    for (const auto& [code, category] : m_inventoryCategories)
        if (category->objectID == categoryID) return code;
    return "";
}

std::shared_ptr<SVServer::Requests::ItemRarity> InventoryItemManager::GetInventoryItemRarietyWithID(
    const std::string& id) const {
    for (const auto& r : m_itemRarities)
        if (r && r->objectID == id) return r;
    return nullptr;
}

std::shared_ptr<SVServer::Requests::ItemRarity> InventoryItemManager::GetInventoryItemRarietyWithClientID(
    const std::string& clientID) const {
    if (!m_inventoryItems) return nullptr;
    for (const auto& item : *m_inventoryItems) {
        // An item without a rarity, or with an ID that resolves to none, does not end the search;
        // a later item with the same client ID can still supply one.
        if (item->clientID != clientID || !item->itemRarityID) continue;
        if (auto rarity = GetInventoryItemRarietyWithID(std::string(*item->itemRarityID))) return rarity;
    }
    return nullptr;
}

std::shared_ptr<SVServer::Requests::InventoryGroup> InventoryItemManager::GetInventoryItemGroupWithGroupID(
    const std::string& groupID) const {
    auto it = m_inventoryGroups.find(groupID);
    return it == m_inventoryGroups.end() ? nullptr : it->second;
}

}  // namespace SVMarket
