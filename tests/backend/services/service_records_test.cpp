// The records of the request services read from the back end's fixture
// answers: every mapping, nested records, type ids, and the reading helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "backend/levels/level.h"
#include "backend/levels/level_order.h"
#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "backend/services/bank/bank.h"
#include "backend/services/bank/currency.h"
#include "backend/services/bank/purchase_rule.h"
#include "backend/services/cross_promotion/cross_promotion_ad.h"
#include "backend/services/cross_promotion/cross_promotion_location_extension.h"
#include "backend/services/cross_promotion/cross_promotion_location_info.h"
#include "backend/services/inventory/inventory.h"
#include "backend/services/inventory/inventory_category.h"
#include "backend/services/inventory/inventory_extensions.h"
#include "backend/services/inventory/inventory_group.h"
#include "backend/services/inventory/inventory_item.h"
#include "backend/services/inventory/item_rarity.h"
#include "backend/services/ledger/mutation_history_data.h"
#include "backend/services/products/product.h"
#include "backend/services/products/product_category.h"
#include "backend/services/products/product_extensions.h"
#include "backend/services/products/product_special_offer.h"
#include "backend/services/products/purchase.h"
#include "backend/services/service_records.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/frame_driver.h"

namespace {

using namespace SVServer::Requests;
using GameRequests::Level;
using GameRequests::LevelOrder;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Server::ServerObjectFactory;
using SVServer::Server::ServerObjectMappings;
using TestSupport::FixtureRecord;
using TestSupport::LoadBackendFixture;

// Reads fixture answers into record objects through the type registry and compares the members
// each key filled with fixed values, so a renamed or dropped mapping fails here. SetUp registers
// the types before each test, because creating a record by type id and looking up a mapping table
// both depend on that registry. The early tests hold the registry and the key tables against fixed
// lists. The later ones load a fixture, pick a record by list name and object id, and compare its
// members. The helpers that read balances, costs and settings run on those records and on small
// ones built by hand.
class ServiceRecordsTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The game's own types first, as its interface component registers them.
        ServerObjectFactory::RegisterType<Level>("vantrel_level");
        ServerObjectFactory::RegisterType<LevelOrder>("level_order");
        // Adds the fifteen service types behind the two above. The type id test expects "product"
        // at index 2 and "cross_promotion_location" at the end, so registering a further type
        // before or after this call shifts those positions.
        ServiceRecords::RegisterTypes();
    }
};

// The times shared by the fixture records that go through ExpectDocument. They lie far beyond the
// 32-bit range, so a narrowed member would not match, and they differ from each other, so a
// mapping that swapped the created and updated keys would be caught.
constexpr int64_t CREATED = 1700000000000;
constexpr int64_t UPDATED = 1700000500000;

// Checks the members that document records have in common. An optional without a value never
// equals a plain string, so a record whose id was not read fails here. The checks are EXPECTs, so
// a mismatch is reported and the calling test still goes on to the record's own members.
void ExpectDocument(const ServerObjectDocument& doc, const std::string& id, const std::string& type) {
    EXPECT_EQ(doc.objectID, id);
    EXPECT_EQ(doc.objectType, type);
    EXPECT_EQ(doc.createdOn, CREATED);
    EXPECT_EQ(doc.updatedOn, UPDATED);
    EXPECT_EQ(doc.deletedOn, 0);
}

// ---------------------------------------------------------------------------
// Type ids

struct TypeCase {
    const char* typeId;
    // A type_index and not a type_info, because type_info objects cannot be copied into a vector
    // while a type_index can, and it still compares by type.
    std::type_index type;
};

// Goes both ways for each row: the type id makes an instance whose runtime class is compared, and
// the class is then looked up to give the type id back. A type id registered for the wrong class
// fails the first check, and a missing reverse entry fails the second.
TEST_F(ServiceRecordsTest, TypeIdsMakeTheirRecordClassesAndBack) {
    const std::vector<TypeCase> cases = {
        {"product", typeid(Product)},
        {"purchase", typeid(Purchase)},
        {"bank", typeid(Bank)},
        {"currency", typeid(Currency)},
        {"product_category", typeid(ProductCategory)},
        {"inventory_item", typeid(InventoryItem)},
        {"base_inventory", typeid(Inventory)},
        {"inventory_group", typeid(InventoryGroup)},
        {"inventory_item_category", typeid(InventoryCategory)},
        {"purchase_rule", typeid(PurchaseRule)},
        {"item_rarity", typeid(ItemRarity)},
        {"mutation_history_data", typeid(MutationHistoryData)},
        {"product_special_offer", typeid(ProductSpecialOffer)},
        {"cross_promotion_ad", typeid(CrossPromotionAd)},
        {"cross_promotion_location", typeid(CrossPromotionLocationInfo)},
        {"vantrel_level", typeid(Level)},
        {"level_order", typeid(LevelOrder)},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.typeId);
        auto record = ServerObjectFactory::CreateInstance(c.typeId);
        ASSERT_NE(record, nullptr);
        // The factory hands back a base class pointer. typeid on a reference to a polymorphic
        // object gives the class of the object itself, so the next line sees Product or Bank and
        // not ServerObjectDocument.
        const ServerObjectDocument& made = *record;
        EXPECT_EQ(std::type_index(typeid(made)), c.type);
        EXPECT_EQ(ServerObjectFactory::GetObjectType(c.type), c.typeId);
        // A record straight from the factory must not count as populated, since no answer has been
        // read into it yet.
        EXPECT_FALSE(record->IsPopulated());
    }
    // The game's types come first, the service types in their fixed order.
    const std::vector<std::string> registered = ServerObjectFactory::GetRegisteredTypes();
    // Ties the registry to the table above: a type registered without a row in cases makes the
    // sizes differ. It is an ASSERT because the lines below index the list, which would be
    // undefined on a shorter one.
    ASSERT_EQ(registered.size(), cases.size());
    EXPECT_EQ(registered.front(), "vantrel_level");
    EXPECT_EQ(registered[2], "product");
    EXPECT_EQ(registered.back(), "cross_promotion_location");
}

// Walks the mapping tables of the seventeen registered types and of the five nested records, and
// expects no entry to be marked uploadable. A new record type has to be added to this list by hand
// to be covered.
TEST_F(ServiceRecordsTest, NoMappingIsUploadable) {
    const std::vector<std::type_index> types = {
        typeid(Product), typeid(Product::Cost), typeid(Product::SideEffect), typeid(Product::Descriptions),
        typeid(Product::ExtraData), typeid(Purchase), typeid(Bank), typeid(Currency), typeid(ProductCategory),
        typeid(InventoryItem), typeid(Inventory), typeid(InventoryGroup), typeid(InventoryCategory),
        typeid(PurchaseRule), typeid(ItemRarity), typeid(MutationHistoryData), typeid(ProductSpecialOffer),
        typeid(ProductSpecialOffer::Trigger), typeid(CrossPromotionAd), typeid(CrossPromotionLocationInfo),
        typeid(Level), typeid(LevelOrder)};
    for (const std::type_index& type : types) {
        SCOPED_TRACE(type.name());
        const auto* table = ServerObjectMappings::GetTable(type);
        ASSERT_NE(table, nullptr) << "nested tables are built when their owner registers";
        // The entry's name goes into the failure text, because the trace names only the class and
        // a table such as Product's has more than twenty entries.
        for (const auto& entry : table->GetMapped()) EXPECT_FALSE(entry.IsUploadable()) << entry.GetName();
    }
}

struct KeysCase {
    std::type_index type;
    std::vector<std::string> ownKeys;  // after the five document keys (none for nested records)
    // True puts the shared document keys in front of ownKeys. False is for nested records, whose
    // key list starts with their own first key.
    bool document;
};

// Compares whole key lists as vectors, so the order counts as well as the names. A key added in
// the middle of a record's mappings needs its string at the same place in the row here. These are
// the server's spellings, which often differ from the member names: "category_id" fills Product's
// category, for instance.
TEST_F(ServiceRecordsTest, ServerKeysInRegistrationOrder) {
    const std::vector<KeysCase> cases = {
        {typeid(Bank), {"balances"}, true},
        {typeid(Currency), {"purchase_rules", "name", "plural", "code", "gifted_at_registration", "image_url"}, true},
        {typeid(PurchaseRule), {"product_code", "multiplier", "quantity"}, true},
        {typeid(Inventory), {"balances", "player_id"}, true},
        {typeid(InventoryItem),
         {"name", "description", "consumable", "client_id", "item_category_id", "inventory_group_id", "image_url",
          "code", "purchase_rules", "max_quantity", "item_rarity_id"},
         true},
        {typeid(InventoryGroup), {"name", "description", "code", "image_url"}, true},
        {typeid(InventoryCategory), {"name", "code"}, true},
        {typeid(ItemRarity), {"name", "description", "code", "weight", "payback"}, true},
        {typeid(Product),
         {"client_id", "consumable", "active", "code", "name", "image_url", "currencyCode", "priceCountry",
          "description", "description_2", "description_3", "category_id", "sub_category", "product_type", "order",
          "costs", "side_effects", "extra_data", "descriptions", "show_in_shop", "requires_store_receipt"},
         true},
        {typeid(Product::Cost), {"value", "related_object_type", "related_code", "id"}, false},
        {typeid(Product::SideEffect), {"quantity", "related_object_type", "related_code", "related_object_id"}, false},
        {typeid(Product::Descriptions),
         {"description_1", "description_2", "description_3", "description_4", "banner_text_1", "banner_text_2",
          "rosette_text_1", "rosette_text_2"},
         false},
        {typeid(Product::ExtraData),
         {"cost_url", "cost_facebook_share", "cost_facebook_invite", "cost_facebook_like", "cost_twitter_follow",
          "cost_challenge_count", "cost_point_count", "cost_star_count", "rewardVideoRequirement",
          "levelUnlockRequirement"},
         false},
        {typeid(ProductCategory), {"name", "code"}, true},
        {typeid(ProductSpecialOffer),
         {"product_code", "old_product_code", "category_id", "image_url", "title", "subtitle", "body",
          "current_pricing_descriptor", "previous_pricing_descriptor", "locations", "triggers", "repeat_count",
          "cooldown_timer", "cooldown_sessions", "cooldown_boots"},
         true},
        {typeid(ProductSpecialOffer::Trigger), {"condition_type", "value"}, false},
        {typeid(Purchase), {"product_code", "is_restore"}, true},
        {typeid(MutationHistoryData), {"current_mutation_index"}, true},
        {typeid(CrossPromotionAd),
         {"location_id", "name", "ad_index", "video_url", "loop_count", "status", "actioned_url", "backup_image_url",
          "timer_ms"},
         true},
        {typeid(CrossPromotionLocationInfo), {"name", "mute", "show_ads", "daily_reset", "custom_settings"}, true},
        {typeid(Level), {"category_id", "level_type", "client_id", "name", "treasure_client_id"}, true},
        {typeid(LevelOrder), {"ordered_level_ids"}, true},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.type.name());
        std::vector<std::string> expected;
        // Bank, as a document, expects the document keys followed by "balances". Product::Cost,
        // which is none, keeps the empty start and expects exactly its four own keys.
        if (c.document) expected = ServerObjectDocument::DocumentKeys();
        expected.insert(expected.end(), c.ownKeys.begin(), c.ownKeys.end());
        const auto* keys = ServerObjectMappings::GetKeys(c.type);
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(*keys, expected);
    }
}

// ---------------------------------------------------------------------------
// Bank and currencies

TEST_F(ServiceRecordsTest, BankBalancesFromTheFixture) {
    const JsonTable resources = LoadBackendFixture("bank");
    auto bank = FixtureRecord<Bank>(resources, "hits", "bank-7f3a");
    ASSERT_NE(bank, nullptr);
    ExpectDocument(*bank, "bank-7f3a", "bank");
    // The maps are compared whole, so a balance too many fails just like a missing or wrong one.
    EXPECT_EQ(bank->balances, (std::map<std::string, int32_t>{{"coins", 1250}, {"gems", 12}}));
}

// The two rules of the coin currency come in different shapes: the first carries the document
// keys, the second only its own. Both must be read, so a nested rule may not be dropped for
// lacking an object id.
TEST_F(ServiceRecordsTest, CurrencyWithPurchaseRulesWithAndWithoutDocumentKeys) {
    const JsonTable resources = LoadBackendFixture("currencies");
    auto coins = FixtureRecord<Currency>(resources, "hits", "cur-coins");
    ASSERT_NE(coins, nullptr);
    ExpectDocument(*coins, "cur-coins", "currency");
    EXPECT_EQ(coins->name, "Coin");
    EXPECT_EQ(coins->plural, "Coins");
    EXPECT_EQ(coins->code, "coins");
    EXPECT_EQ(coins->giftedAtRegistration, 100);
    EXPECT_EQ(coins->imageUrl, "https://cdn.example.invalid/coins.png");
    // Asserted before use, because the lines below dereference the optional, and at() throws when
    // the list is shorter than expected.
    ASSERT_TRUE(coins->purchaseRules.has_value());
    ASSERT_EQ(coins->purchaseRules->size(), 2u);
    const PurchaseRule& first = *coins->purchaseRules->at(0);
    ExpectDocument(first, "rule-1", "purchase_rule");
    EXPECT_EQ(first.productCode, "coin_pack_small");
    EXPECT_EQ(first.multiplier, 2);
    EXPECT_EQ(first.quantity, 500);
    const PurchaseRule& second = *coins->purchaseRules->at(1);
    // The second rule has no object id in the answer, so the member keeps no value at all instead
    // of an empty string, while its product code, multiplier and quantity are still filled.
    EXPECT_EQ(second.objectID, std::nullopt);
    EXPECT_EQ(second.productCode, "coin_pack_large");
    EXPECT_EQ(second.multiplier, 3);
    EXPECT_EQ(second.quantity, 2000);

    auto gems = FixtureRecord<Currency>(resources, "hits", "cur-gems");
    ASSERT_NE(gems, nullptr);
    EXPECT_FALSE(gems->purchaseRules.has_value()) << "an answer without rules leaves them none";
}

// ---------------------------------------------------------------------------
// Inventory

TEST_F(ServiceRecordsTest, InventoryAndItsBalanceHelper) {
    const JsonTable resources = LoadBackendFixture("inventory");
    auto inventory = FixtureRecord<Inventory>(resources, "hits", "inv-7f3a");
    ASSERT_NE(inventory, nullptr);
    ExpectDocument(*inventory, "inv-7f3a", "base_inventory");
    EXPECT_EQ(inventory->playerID, "player-7f3a");
    // The helper gives 0 for a code the balances lack and also for an inventory that has no
    // balances. A caller therefore cannot tell "owns none" from "nothing loaded" by this result
    // alone.
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(*inventory, "taser"), 2);
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(*inventory, "crowbar"), 1);
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(*inventory, "missing"), 0);
    EXPECT_EQ(InventoryExtensions::GetInventoryItemBalance(Inventory{}, "taser"), 0) << "no balances at all";
}

// The items lie in the fixture's "hits" list, while the group, category and rarity they refer to
// lie in "helper_objects". The crowbar's three ids, "cat-takedown", "grp-cosmetic" and "rar-rare",
// are the ones used below to fetch those records.
TEST_F(ServiceRecordsTest, InventoryCatalogueRecords) {
    const JsonTable resources = LoadBackendFixture("inventory-items");
    auto crowbar = FixtureRecord<InventoryItem>(resources, "hits", "item-crowbar");
    ASSERT_NE(crowbar, nullptr);
    ExpectDocument(*crowbar, "item-crowbar", "inventory_item");
    EXPECT_EQ(crowbar->name, "Crowbar");
    EXPECT_EQ(crowbar->description, "Knocks guards out");
    EXPECT_FALSE(crowbar->consumable);
    EXPECT_EQ(crowbar->clientID, "takedown_crowbar");
    // The links to category, group and rarity are kept as plain id strings. Reading an item does
    // not put the records they name in their place.
    EXPECT_EQ(crowbar->categoryID, "cat-takedown");
    EXPECT_EQ(crowbar->groupId, "grp-cosmetic");
    EXPECT_EQ(crowbar->imageURL, "https://cdn.example.invalid/crowbar.png");
    EXPECT_EQ(crowbar->code, "crowbar");
    EXPECT_EQ(crowbar->maxQuantity, 1);
    EXPECT_EQ(crowbar->itemRarityID, "rar-rare");
    ASSERT_TRUE(crowbar->purchaseRules.has_value());
    ASSERT_EQ(crowbar->purchaseRules->size(), 1u);
    EXPECT_EQ(crowbar->purchaseRules->at(0)->productCode, "crowbar_unlock");
    // The taser is the counterpart of the crowbar: its consumable is true and its limit 99, which
    // shows that the crowbar's false and 1 are values of that item and not what each item gets.
    auto taser = FixtureRecord<InventoryItem>(resources, "hits", "item-taser");
    ASSERT_NE(taser, nullptr);
    EXPECT_TRUE(taser->consumable);
    EXPECT_EQ(taser->maxQuantity, 99);

    auto group = FixtureRecord<InventoryGroup>(resources, "helper_objects", "grp-cosmetic");
    ASSERT_NE(group, nullptr);
    ExpectDocument(*group, "grp-cosmetic", "inventory_group");
    EXPECT_EQ(group->name, "Cosmetics");
    EXPECT_EQ(group->description, "Looks only");
    EXPECT_EQ(group->code, "cosmetic");
    EXPECT_EQ(group->imageURL, "https://cdn.example.invalid/cosmetic.png");
    EXPECT_FALSE(group->consumable) << "a group's consumable has no key and stays false";

    auto category = FixtureRecord<InventoryCategory>(resources, "helper_objects", "cat-takedown");
    ASSERT_NE(category, nullptr);
    ExpectDocument(*category, "cat-takedown", "inventory_item_category");
    EXPECT_EQ(category->name, "Takedown");
    EXPECT_EQ(category->code, "takedown");

    auto rarity = FixtureRecord<ItemRarity>(resources, "helper_objects", "rar-rare");
    ASSERT_NE(rarity, nullptr);
    ExpectDocument(*rarity, "rar-rare", "item_rarity");
    EXPECT_EQ(rarity->name, "Rare");
    EXPECT_EQ(rarity->description, "Seldom found");
    EXPECT_EQ(rarity->code, "rare");
    // The weight is a float and is compared with a tolerance of a few units in the last place,
    // while the whole-number payback next to it must match exactly.
    EXPECT_FLOAT_EQ(rarity->weight, 0.25f);
    EXPECT_EQ(rarity->payback, 40);
}

// The flag has no server key, so the table built from the mappings leaves it out and only the
// stored form carries it. If the stored form lost it too, a consumable group would come back as
// not consumable after being saved and loaded.
TEST_F(ServiceRecordsTest, GroupConsumableIsKeptByTheStoredFormOnly) {
    InventoryGroup group;
    group.consumable = true;
    JsonTable stored = group.GenerateStoredTable();
    // Find gives a null pointer for a missing key, so this has to stop the test before the next
    // line dereferences the result.
    ASSERT_NE(stored.Find("consumable"), nullptr);
    EXPECT_EQ(*stored.Find("consumable"), JsonValue(true));
    EXPECT_EQ(group.GenerateHashTable(false).Find("consumable"), nullptr);
    // A new group starts with the flag false, so the true checked at the end can only have come
    // from the stored table.
    InventoryGroup back;
    back.LoadStoredTable(stored);
    EXPECT_TRUE(back.consumable);
}

// ---------------------------------------------------------------------------
// Products

TEST_F(ServiceRecordsTest, ProductWithEveryNestedRecord) {
    // Two products are read: one with costs, side effects, extra data and descriptions, and one
    // that lacks most of these, to show what each kind of member holds when the answer says
    // nothing about it.
    const JsonTable resources = LoadBackendFixture("products");
    auto product = FixtureRecord<Product>(resources, "hits", "prod-coins-small");
    ASSERT_NE(product, nullptr);
    ExpectDocument(*product, "prod-coins-small", "product");
    EXPECT_EQ(product->clientID, "coin_pack_small");
    EXPECT_TRUE(product->consumable);
    EXPECT_TRUE(product->active);
    EXPECT_EQ(product->code, "coin_pack_small");
    EXPECT_EQ(product->name, "Pouch of coins");
    EXPECT_EQ(product->imageUrl, "https://cdn.example.invalid/pouch.png");
    // Only the mixed-case keys fill the price members; the fixture's snake-case
    // look-alikes are ignored.
    EXPECT_EQ(product->currencyCode, "EUR");
    EXPECT_EQ(product->priceCountry, "DE");
    EXPECT_EQ(product->description, "500 coins");
    EXPECT_EQ(product->description2, "Best for starters");
    EXPECT_EQ(product->description3, "Once a day");
    EXPECT_EQ(product->category, "pcat-coins");
    EXPECT_EQ(product->subcategory, "packs");
    EXPECT_EQ(product->productType, "iap");
    EXPECT_EQ(product->order, 1);
    EXPECT_TRUE(product->showInShop);
    // The product's key list has no entry for a localized price, so reading an answer cannot fill
    // this member and it stays without a value.
    EXPECT_EQ(product->localizedPrice, std::nullopt);

    ASSERT_TRUE(product->costs.has_value());
    ASSERT_EQ(product->costs->size(), 2u);
    // Nested records are held by pointer inside an optional list. The list's presence and its
    // length are therefore checked before an element is dereferenced.
    const Product::Cost& cost = *product->costs->at(0);
    EXPECT_EQ(cost.value, 250);
    EXPECT_EQ(cost.relatedObjectType, "currency");
    EXPECT_EQ(cost.relatedCode, "gems");
    EXPECT_EQ(cost.id, "cost-1");

    ASSERT_TRUE(product->sideEffects.has_value());
    ASSERT_EQ(product->sideEffects->size(), 3u);
    const Product::SideEffect& effect = *product->sideEffects->at(0);
    EXPECT_EQ(effect.quantity, 500);
    EXPECT_EQ(effect.relatedObjectType, "currency");
    EXPECT_EQ(effect.relatedCode, "coins");
    EXPECT_EQ(effect.relatedObjectID, "cur-coins");

    // The nested record is a pointer that is null when the answer lacks the member, so it is
    // checked before its fields are read.
    ASSERT_NE(product->extraData, nullptr);
    EXPECT_EQ(product->extraData->costUrl, "https://example.invalid/like");
    EXPECT_TRUE(product->extraData->costFacebookShare);
    EXPECT_FALSE(product->extraData->costFacebookInvite);
    EXPECT_EQ(product->extraData->costChallengeCount, 3);
    EXPECT_EQ(product->extraData->rewardVideoRequirement, 2);
    EXPECT_EQ(product->extraData->levelUnlockRequirement, 7);

    ASSERT_NE(product->descriptions, nullptr);
    EXPECT_EQ(product->descriptions->description1, "One");
    // The second text is missing while its neighbours are there. It must stay without a value, and
    // the fourth text must not move up into the gap.
    EXPECT_EQ(product->descriptions->description2, std::nullopt);
    EXPECT_EQ(product->descriptions->description4, "Four");
    EXPECT_EQ(product->descriptions->bannerText1, "New!");
    EXPECT_EQ(product->descriptions->rosetteText2, "-50%");

    // The second product shows the difference between an empty object and a missing one: the first
    // makes a nested record with default values, the second leaves the pointer null.
    auto noAds = FixtureRecord<Product>(resources, "hits", "prod-no-ads");
    ASSERT_NE(noAds, nullptr);
    ASSERT_NE(noAds->extraData, nullptr) << "\"extra_data\": {} gives a record with its defaults";
    EXPECT_EQ(noAds->extraData->costUrl, std::nullopt);
    // Inside an empty nested record a number falls back to 0, while the text above it has no value
    // at all.
    EXPECT_EQ(noAds->extraData->costStarCount, 0);
    EXPECT_EQ(noAds->descriptions, nullptr) << "a missing member leaves the nested record none";
    EXPECT_FALSE(noAds->costs.has_value());
}

TEST_F(ServiceRecordsTest, ProductHelpers) {
    const JsonTable resources = LoadBackendFixture("products");
    auto product = FixtureRecord<Product>(resources, "hits", "prod-coins-small");
    auto noAds = FixtureRecord<Product>(resources, "hits", "prod-no-ads");
    ASSERT_NE(product, nullptr);
    ASSERT_NE(noAds, nullptr);
    // The pouch has two costs, and both helpers answer with the values of the first one: 250 in
    // "gems".
    EXPECT_EQ(ProductExtensions::GetCost(*product), 250);
    EXPECT_EQ(ProductExtensions::GetCostCurrency(*product), "gems");
    // A product without costs gives -1, which cannot be mistaken for a price of 0, and an empty
    // currency text.
    EXPECT_EQ(ProductExtensions::GetCost(*noAds), -1);
    EXPECT_EQ(ProductExtensions::GetCostCurrency(*noAds), "");
    // The result has one code for each of the three side effects, in their order and with repeats.
    // Despite the helper's name a currency code such as "coins" is among them, so callers must not
    // take the entries for distinct or for items only.
    EXPECT_EQ(ProductExtensions::GetInventoryItemCodes(*product), (std::vector<std::string>{"coins", "taser", "coins"}));
    EXPECT_TRUE(ProductExtensions::GetInventoryItemCodes(*noAds).empty());
    // Adds up the side effects with the given code. The pouch grants coins twice, 500 in the first
    // effect and 50 in the last, which makes 550.
    EXPECT_EQ(ProductExtensions::GetCurrencyQuantity(*product, "coins"), 550);
    // Only what the product grants is counted. Gems are the currency of its cost and not of a side
    // effect, so the quantity is 0.
    EXPECT_EQ(ProductExtensions::GetCurrencyQuantity(*product, "gems"), 0);

    Product empty;
    // Gives the optional a value that is an empty list. That is a different state from the missing
    // list of the product above, and a helper that looked only for the optional would then read a
    // first element that does not exist.
    empty.costs.emplace();
    EXPECT_EQ(ProductExtensions::GetCost(empty), -1) << "an empty cost list";

    // None entries are skipped and the order of the others kept.
    Product gaps;
    // The list has to exist before the loop, since calling push_back through an optional without a
    // value is undefined.
    gaps.sideEffects.emplace();
    for (const char* code : {"a", "", "b"}) {
        // A code whose first character is the terminator stands for a null entry, which lets one
        // list of names describe both the records and the gaps.
        if (!*code) {
            gaps.sideEffects->push_back(nullptr);
            continue;
        }
        auto effect = std::make_shared<Product::SideEffect>();
        effect->relatedCode = code;
        // The largest 32-bit value, so that adding any other positive quantity to it leaves the
        // range. The overflow check at the end of the test relies on this.
        effect->quantity = std::numeric_limits<int32_t>::max();
        gaps.sideEffects->push_back(effect);
    }
    EXPECT_EQ(ProductExtensions::GetInventoryItemCodes(gaps), (std::vector<std::string>{"a", "b"}));
    // A sum past the 32-bit range is held at its end instead of wrapping.
    (*gaps.sideEffects)[2]->relatedCode = "a";
    // With the last entry renamed, two effects of 2147483647 share the code "a". Their sum,
    // 4294967294, would turn into -2 if it wrapped in 32 bits, whereas the helper must give
    // 2147483647.
    EXPECT_EQ(ProductExtensions::GetCurrencyQuantity(gaps, "a"), std::numeric_limits<int32_t>::max());
}

// Both records come from the "helper_objects" list of the products fixture. The offer also shows a
// list of plain strings, a list of nested triggers and numbers that need 64 bits.
TEST_F(ServiceRecordsTest, CategoriesAndSpecialOffers) {
    const JsonTable resources = LoadBackendFixture("products");
    auto category = FixtureRecord<ProductCategory>(resources, "helper_objects", "pcat-coins");
    ASSERT_NE(category, nullptr);
    ExpectDocument(*category, "pcat-coins", "product_category");
    EXPECT_EQ(category->name, "Coins");
    EXPECT_EQ(category->code, "coins");

    auto offer = FixtureRecord<ProductSpecialOffer>(resources, "helper_objects", "offer-starter");
    ASSERT_NE(offer, nullptr);
    ExpectDocument(*offer, "offer-starter", "product_special_offer");
    EXPECT_EQ(offer->productCode, "starter_pack");
    EXPECT_EQ(offer->oldProductCode, "coin_pack_small");
    EXPECT_EQ(offer->categoryID, "pcat-special");
    EXPECT_EQ(offer->imageURL, "https://cdn.example.invalid/starter.png");
    EXPECT_EQ(offer->title, "Starter pack");
    EXPECT_EQ(offer->subtitle, "Only today");
    EXPECT_EQ(offer->body, "Coins and a taser");
    EXPECT_EQ(offer->currentPricingDescriptor, "now");
    EXPECT_EQ(offer->previousPricingDescriptor, "before");
    EXPECT_EQ(offer->locations, (std::vector<std::string>{"start_screen", "level_complete"}));
    ASSERT_TRUE(offer->triggers.has_value());
    ASSERT_EQ(offer->triggers->size(), 2u);
    EXPECT_EQ(offer->triggers->at(0)->conditionType, "levels_completed");
    EXPECT_EQ(offer->triggers->at(0)->value, 3) << "a short integer widens into the 64-bit field";
    // 86400000000 does not fit in 32 bits, so this trigger fails if the value is narrowed anywhere
    // between the answer and the field.
    EXPECT_EQ(offer->triggers->at(1)->value, 86400000000LL);
    EXPECT_EQ(offer->repeatCount, 2);
    // 3600000000 is above the signed 32-bit limit of 2147483647, so this field too has to stay 64
    // bits wide.
    EXPECT_EQ(offer->cooldownTimer, 3600000000LL);
    EXPECT_EQ(offer->cooldownSessions, 1);
    EXPECT_EQ(offer->cooldownBoots, 4);
}

// These two types are read from tables written out here instead of a fixture, so the test itself
// takes the steps of making an empty record by type id and then parsing the answer into it.
TEST_F(ServiceRecordsTest, PurchaseAndMutationHistoryFromAnswerObjects) {
    JsonTable purchaseJson{{"object_id", "p-1"}, {"object_type", "purchase"}, {"product_code", "no_ads"},
                           {"is_restore", true}};
    // The factory returns the base type. The cast gives null both when nothing was created and
    // when the type id makes another class, so the one assertion below covers the two failures.
    auto purchase = std::dynamic_pointer_cast<Purchase>(ServerObjectFactory::CreateInstance("purchase"));
    ASSERT_NE(purchase, nullptr);
    purchase->ParseResponse(purchaseJson, true);
    EXPECT_EQ(purchase->productCode, "no_ads");
    EXPECT_TRUE(purchase->isRestore);

    JsonTable historyJson{{"object_id", "m-1"}, {"object_type", "mutation_history_data"},
                          {"current_mutation_index", 41}};
    // Same path as for the purchase: create by type id, cast down, and parse only after the null
    // check.
    auto history = std::dynamic_pointer_cast<MutationHistoryData>(
        ServerObjectFactory::CreateInstance("mutation_history_data"));
    ASSERT_NE(history, nullptr);
    history->ParseResponse(historyJson, true);
    EXPECT_EQ(history->currentMutationIndex, 41);
}

// ---------------------------------------------------------------------------
// Cross-promotion

TEST_F(ServiceRecordsTest, CrossPromotionAdAndLocation) {
    const JsonTable resources = LoadBackendFixture("cross-promotion");
    auto ad = FixtureRecord<CrossPromotionAd>(resources, "hits", "xpromo-ad-2");
    ASSERT_NE(ad, nullptr);
    ExpectDocument(*ad, "xpromo-ad-2", "cross_promotion_ad");
    EXPECT_EQ(ad->locationId, "xpromo-loc-boot");
    EXPECT_EQ(ad->name, "Tower game");
    EXPECT_EQ(ad->adIndex, 2);
    EXPECT_EQ(ad->videoUrl, "https://cdn.example.invalid/tower.mp4");
    EXPECT_EQ(ad->loopCount, 3);
    EXPECT_EQ(ad->status, "live");
    // The server calls this key "actioned_url" and the member is actionUrl. In the same way
    // "timer_ms" fills timer below, so a search for the member's name will not find the key.
    EXPECT_EQ(ad->actionUrl, "https://store.example.invalid/tower");
    EXPECT_EQ(ad->backupImageUrl, "https://cdn.example.invalid/tower.png");
    EXPECT_EQ(ad->timer, 5000);

    auto location = FixtureRecord<CrossPromotionLocationInfo>(resources, "helper_objects", "xpromo-loc-boot");
    ASSERT_NE(location, nullptr);
    ExpectDocument(*location, "xpromo-loc-boot", "cross_promotion_location");
    EXPECT_EQ(location->name, "boot");
    EXPECT_TRUE(location->mute);
    EXPECT_TRUE(location->showAds);
    EXPECT_FALSE(location->dailyReset);
    ASSERT_TRUE(location->customSettings.has_value());
    // The six are the names the next test reads as present: "max_per_day", "hidden", "skippable",
    // "ratio", "label" and "big". A member whose value is null therefore still counts towards the
    // size.
    EXPECT_EQ(location->customSettings->Size(), 6u);
}

// GetParam returns the stored value only when the member exists and its kind suits the requested
// type. In the other cases here, be it a missing, null or differently typed member or a location
// without custom settings, it returns the caller's fallback.
TEST_F(ServiceRecordsTest, LocationCustomSettingsByKind) {
    const JsonTable resources = LoadBackendFixture("cross-promotion");
    auto boot = FixtureRecord<CrossPromotionLocationInfo>(resources, "helper_objects", "xpromo-loc-boot");
    auto level = FixtureRecord<CrossPromotionLocationInfo>(resources, "helper_objects", "xpromo-loc-level");
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(level, nullptr);
    using X = CrossPromotionLocationExtension;

    struct IntCase {
        const char* name;
        // A borrowed pointer. The records are owned by boot and level above, which outlive the
        // table of cases.
        const CrossPromotionLocationInfo* config;
        const char* param;
        int32_t expected;
    };
    const std::vector<IntCase> ints = {
        {"integer member", boot.get(), "max_per_day", 3},
        {"null member", boot.get(), "hidden", -7},
        {"missing member", boot.get(), "nothing", -7},
        {"no custom settings", level.get(), "max_per_day", -7},
        {"bool member", boot.get(), "skippable", -7},
        {"float member", boot.get(), "ratio", -7},
        {"text member", boot.get(), "label", -7},
        {"integer past 32 bits", boot.get(), "big", -7},
    };
    // The fallback is -7 and not 0, because a 0 could also come from a null, a false or a cut-off
    // 0.5 that had been converted, and such a conversion would then go unnoticed.
    for (const IntCase& c : ints) EXPECT_EQ(X::GetParam<int32_t>(*c.config, c.param, -7), c.expected) << c.name;

    EXPECT_TRUE(X::GetParam<bool>(*boot, "skippable", false));
    EXPECT_FALSE(X::GetParam<bool>(*boot, "hidden", false));
    EXPECT_FALSE(X::GetParam<bool>(*boot, "max_per_day", false)) << "no conversion from an integer";
    // Here the fallback is true, so an answer of false, the usual default of a bool, would show
    // that the fallback had been ignored.
    for (const char* name : {"skippable", "anything", ""}) {
        EXPECT_TRUE(X::GetParam<bool>(*level, name, true)) << "fallback without custom settings: " << name;
    }
    // The same member gave the fallback when asked for as 32 bits. 12345678901 is beyond that
    // range, so it must be refused there and returned whole here, never cut down.
    EXPECT_EQ(X::GetParam<int64_t>(*boot, "big", 0), 12345678901LL);
    EXPECT_FLOAT_EQ(X::GetParam<float>(*boot, "ratio", 0.0f), 0.5f);
    EXPECT_EQ(X::GetParam<std::string>(*boot, "label", "none"), "boot");
    // An integer is not turned into text either: the result is the fallback and not "3".
    EXPECT_EQ(X::GetParam<std::string>(*boot, "max_per_day", "none"), "none");
}

// ---------------------------------------------------------------------------
// Level list

TEST_F(ServiceRecordsTest, LevelsAndTheirOrder) {
    // The level is found among the hits, while the order is a separate record in the helper
    // objects that refers to levels by id.
    const JsonTable resources = LoadBackendFixture("vantrel/levels");
    auto level = FixtureRecord<Level>(resources, "hits", "level-0003");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->objectID, "level-0003");
    // The level's name comes from the key "name" and its category from "category_id". The client
    // id is separate from the object id, and it is the object ids that the order lists.
    EXPECT_EQ(level->levelName, "stage_03");
    EXPECT_EQ(level->levelType, "endstage");
    EXPECT_EQ(level->clientID, "Level_03");
    EXPECT_EQ(level->category, "world_1");
    EXPECT_EQ(level->treasureClientID, "Treasure_03");
    auto order = FixtureRecord<LevelOrder>(resources, "helper_objects", "level-order");
    ASSERT_NE(order, nullptr);
    // Compared as a vector, because the sequence is the content of this record: the same five ids
    // in another order would be a different level order.
    EXPECT_EQ(order->orderedLevelIDs, (std::vector<std::string>{"level-0001", "level-0002", "level-0003", "level-0004", "level-0005"}));
}

}  // namespace
