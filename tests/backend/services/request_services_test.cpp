// Every request service against the loopback back end over real HTTP: what
// the back end received (method, path, arguments), the flags the request was
// queued with, the typed records the manager got, and the cached answer
// served first on the next call.

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "backend/levels/level.h"
#include "backend/levels/level_order.h"
#include "backend/levels/level_server.h"
#include "backend/model/json.h"
#include "backend/model/server_object_factory.h"
#include "backend/services/bank/bank.h"
#include "backend/services/bank/bank_server.h"
#include "backend/services/cross_promotion/cross_promotion_ad.h"
#include "backend/services/cross_promotion/cross_promotion_location_info.h"
#include "backend/services/cross_promotion/cross_promotion_server.h"
#include "backend/services/economy.h"
#include "backend/services/inventory/inventory.h"
#include "backend/services/inventory/inventory_server.h"
#include "backend/services/ledger/mutation_history_data.h"
#include "backend/services/ledger/partial_online_data.h"
#include "backend/services/products/product.h"
#include "backend/services/products/product_category.h"
#include "backend/services/products/product_server.h"
#include "backend/services/products/product_special_offer.h"
#include "backend/services/products/purchase.h"
#include "backend/client/server_access.h"
#include "backend/client/server_module.h"
#include "backend/services/service_request.h"
#include "core/facade/kestrun.h"
#include "engine/resources.h"
#include "platform/clock.h"
#include "backend/cache/response_object_handler.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using ::testing::ElementsAre;
using namespace SVServer::Requests;
using GameRequests::Level;
using GameRequests::LevelOrder;
using GameRequests::LevelServer;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Server::QueueItem;
using SVServer::Server::ResponseHandlerPtr;
using TestSupport::BackendRequest;

// The managers' side: one recorder for every service interface.
class Managers : public BankServer::IDelegate,
                 public InventoryServer::IDelegate,
                 public ProductServer::IDelegate,
                 public CrossPromotionServer::IDelegate,
                 public LevelServer::IDelegate {
public:
    // Holds the name of each callback in the order of arrival. The tests wait for its size to grow
    // and compare it whole, so an extra or repeated callback is noticed too.
    std::vector<std::string> log;
    // Holds the last answer only. A later callback that goes through Got() replaces it, so a test
    // has to read it before the next such answer arrives.
    ResponseHandlerPtr handler;
    std::vector<std::shared_ptr<Currency>> currencies;
    std::vector<std::shared_ptr<InventoryItem>> items;
    std::vector<std::shared_ptr<InventoryGroup>> groups;
    std::vector<std::shared_ptr<InventoryCategory>> categories;
    std::vector<std::shared_ptr<ItemRarity>> rarities;
    std::vector<std::shared_ptr<Level>> levels;
    // Filled by GetLevelsFail alone; the other failure callbacks pass no details.
    JsonTable error;

    // The bank interface has separate callbacks for a cached and a fresh answer, so the log alone
    // tells them apart.
    void GetBankSuccess(const ResponseHandlerPtr& h) override { Got("GetBankSuccess", h); }
    void GetBankCacheSuccess(const ResponseHandlerPtr& h) override { Got("GetBankCacheSuccess", h); }
    void GetBankFail() override { log.push_back("GetBankFail"); }
    // Serves cached and fresh lists alike. A test can tell the two only by the number of entries
    // and by when they arrive: the cached one inside the call, the fresh one after frames have
    // run.
    void GetCurrenciesSuccess(const std::vector<std::shared_ptr<Currency>>& list) override {
        currencies = list;
        log.push_back("GetCurrenciesSuccess");
    }
    void GetCurrenciesFail() override { log.push_back("GetCurrenciesFail"); }

    void InventorySuccess(const ResponseHandlerPtr& h) override { Got("InventorySuccess", h); }
    void InventoryCacheSuccess(const ResponseHandlerPtr& h) override { Got("InventoryCacheSuccess", h); }
    void FailedInventory() override { log.push_back("FailedInventory"); }
    // Takes all four catalogue lists in one call, so they belong to the same answer. No handler is
    // passed, which leaves the handler of an earlier answer in place.
    void SetInventoryItems(const std::vector<std::shared_ptr<InventoryItem>>& i,
                           const std::vector<std::shared_ptr<InventoryGroup>>& g,
                           const std::vector<std::shared_ptr<InventoryCategory>>& c,
                           const std::vector<std::shared_ptr<ItemRarity>>& r) override {
        items = i;
        groups = g;
        categories = c;
        rarities = r;
        log.push_back("SetInventoryItems");
    }
    void FailedInventoryItems() override { log.push_back("FailedInventoryItems"); }

    void GetProductsCacheSuccess(const ResponseHandlerPtr& h) override { Got("GetProductsCacheSuccess", h); }
    void GetProductsSuccess(const ResponseHandlerPtr& h) override { Got("GetProductsSuccess", h); }
    void GetProductsFail() override { log.push_back("GetProductsFail"); }

    void GetCrossPromotionSuccess(const ResponseHandlerPtr& h) override { Got("GetCrossPromotionSuccess", h); }
    void GetCrossPromotionCache(const ResponseHandlerPtr& h) override { Got("GetCrossPromotionCache", h); }
    void GetCrossPromotionFailed() override { log.push_back("GetCrossPromotionFailed"); }

    void GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& list) override {
        levels = list;
        log.push_back("GetLevelsSuccess");
    }
    void GetLevelsFail(const JsonTable& e) override {
        error = e;
        log.push_back("GetLevelsFail");
    }

private:
    // Common end of the callbacks that receive a whole answer. Sharing ownership keeps its records
    // readable after the service has let go of them.
    void Got(const char* what, const ResponseHandlerPtr& h) {
        handler = h;
        log.push_back(what);
    }
};

// The level names of a delivered list ("" for a none entry).
std::vector<std::string> Names(const std::vector<std::shared_ptr<Level>>& levels) {
    std::vector<std::string> out;
    // Keeps one entry for each position, so gaps stay visible: a list of level A, none, and a
    // level without a name becomes \"A\", \"\", \"?\".
    for (const auto& level : levels) out.push_back(level ? level->levelName.value_or("?") : "");
    return out;
}

// The back-end client as the start-up sequence builds it, registered with the
// facade, on the loopback back end, with a player; the device clock is the
// test's.
class RequestServicesTest : public TestSupport::BackendClientTest {
protected:
    void PrepareClient() override {
        // No packaged cache: every cached answer here comes from this test's own calls.
        Engine::Resources::SetRoot(Dir().File("no-packaged-assets"));
        // Without these two registrations the level and order records would be of unknown types,
        // and an answer gives no record for a type that is not registered.
        SVServer::Server::ServerObjectFactory::RegisterType<Level>("vantrel_level");
        SVServer::Server::ServerObjectFactory::RegisterType<LevelOrder>("level_order");
    }
    void SetUp() override {
        TestSupport::BackendClientTest::SetUp();
        // Starts from the real time and then stands still. Stepping frames does not move it; only
        // a test that adds to m_now makes cached answers older, so the cache time limits are met
        // or missed exactly.
        m_now = Platform::Clock::NowMillis();
        Platform::Clock::SetNowSource([this] { return m_now; });
    }
    void TearDown() override {
        // The root was changed for the whole process in PrepareClient. An empty root selects the
        // packaged assets again, so later tests do not inherit the missing folder.
        Engine::Resources::SetRoot({});
        TestSupport::BackendClientTest::TearDown();
    }

    // Steps frames until the managers' log holds `n` entries.
    bool RunUntilLog(std::size_t n) { return RunUntil([&] { return m_managers.log.size() >= n; }); }

    // The request's cache search is of these classes, without field values and
    // not merged into answers.
    static void ExpectSearch(const SVServer::Server::Request& request, const std::optional<std::type_index>& hits,
                             const std::optional<std::vector<std::type_index>>& helpers) {
        // An ASSERT here leaves only this helper, not the calling test. It is still needed,
        // because the lines below read the optional and must not do so when it is empty.
        ASSERT_EQ(request.hitCacheSearch.has_value(), hits.has_value());
        if (hits) {
            EXPECT_EQ(request.hitCacheSearch->type, *hits);
            EXPECT_TRUE(request.hitCacheSearch->fieldData.empty());
            EXPECT_FALSE(request.hitCacheSearch->includeInServerResponse);
        }
        ASSERT_EQ(request.helperCacheSearch.has_value(), helpers.has_value());
        if (!helpers) return;
        // The classes are gathered into a list and compared at once, so their order and number
        // count as well as their names.
        std::vector<std::type_index> types;
        for (const auto& criteria : *request.helperCacheSearch) {
            types.push_back(criteria.type);
            EXPECT_TRUE(criteria.fieldData.empty());
            EXPECT_FALSE(criteria.includeInServerResponse);
        }
        EXPECT_EQ(types, *helpers);
        EXPECT_FALSE(request.cacheObjectIDs.has_value());
    }

    // A member of the fixture, so it outlives the services, which are local to each test body and
    // hold a pointer to it.
    Managers m_managers;
    int64_t m_now = 0;
};

// ---------------------------------------------------------------------------
// Every service request: what goes out, with which flags, and the cached
// answer on the next call.

struct RequestCase {
    const char* name;
    // The name under which the queue files the request; path is the address the back end sees. The
    // two are checked at different stages, before and after the request is sent.
    std::string endpoint;
    std::string path;
    // Calls the service once.
    std::function<void()> call;
    // Whether the request still goes out while the back end has frozen requests. In the table this
    // holds for bank and inventory, the two that carry the player's balances.
    bool ignoreFreeze;
    // The group the requester is filed under ("" for none).
    std::function<std::string()> group;
    // The cache search: the hit class (none: no search) and the helper classes (none: no helper search).
    std::optional<std::type_index> hits;
    // Unset differs from a list: it means that the request has no helper search at all, as with
    // the currencies.
    std::optional<std::vector<std::type_index>> helpers;
    std::vector<std::string> firstLog;   // after the network answer
    std::vector<std::string> secondLog;  // the next call: at once, then after the network answer
    // Splits secondLog in two. With {\"GetBankCacheSuccess\", \"GetBankSuccess\"} and 1, the first
    // name must be in the log when the call returns and the second may only follow later.
    std::size_t secondAtOnce;            // entries of secondLog delivered inside the call
};

TEST_F(RequestServicesTest, EveryServiceRequestGoesOutAndIsAnsweredFromTheCacheFirstNextTime) {
    // The services are declared before the table because its lambdas refer to them, and they stay
    // alive through the loop, since an answer to a destroyed service is dropped.
    BankServer bank(&m_managers);
    InventoryServer inventory(&m_managers);
    ProductServer products(&m_managers);
    CrossPromotionServer crossPromotion(&m_managers);
    using Types = std::vector<std::type_index>;
    // An empty group, as for currencies and cross-promotion, means that the request is not filed
    // under the group of its service. Cross-promotion also has no typed search, and yet its second
    // call is expected to be answered from the cache.
    const std::vector<RequestCase> cases = {
        {"bank", "bank", "/bank", [&] { bank.GetBank(); }, true, [&] { return bank.GetRequestGroup(); },
         typeid(Bank), Types{typeid(Bank)}, {"GetBankSuccess"}, {"GetBankCacheSuccess", "GetBankSuccess"}, 1},
        {"currencies", "currencies", "/currencies", [&] { bank.GetCurrencies(); }, false, [] { return std::string(); },
         typeid(Currency), std::nullopt, {"GetCurrenciesSuccess"}, {"GetCurrenciesSuccess", "GetCurrenciesSuccess"}, 1},
        {"inventory", "inventory", "/inventory", [&] { inventory.GetInventory(); }, true,
         [&] { return inventory.GetRequestGroup(); }, typeid(Inventory), Types{typeid(Inventory)}, {"InventorySuccess"}, {"InventoryCacheSuccess", "InventorySuccess"},
         1},
        {"inventory items", "inventory-items", "/inventory-items", [&] { inventory.GetInventoryItems(); }, false,
         [&] { return inventory.GetRequestGroup(); }, typeid(InventoryItem),
         Types{typeid(InventoryGroup), typeid(InventoryCategory), typeid(ItemRarity)}, {"SetInventoryItems"}, {"SetInventoryItems", "SetInventoryItems"},
         1},
        {"products", "products", "/products", [&] { products.GetProducts(); }, false,
         [&] { return products.GetRequestGroup(); }, typeid(Product), Types{typeid(ProductCategory)},
         {"GetProductsSuccess"},
         {"GetProductsCacheSuccess", "GetProductsSuccess"}, 1},
        {"cross-promotion", "cross-promotion", "/cross-promotion", [&] { crossPromotion.GetCrossPromotion(); }, false,
         [] { return std::string(); }, std::nullopt, std::nullopt, {"GetCrossPromotionSuccess"},
         {"GetCrossPromotionCache", "GetCrossPromotionSuccess"}, 1},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_managers.log.clear();
        c.call();
        EXPECT_TRUE(m_managers.log.empty()) << "nothing cached yet";
        // Has to be looked at before any frame runs, while the request is still waiting in the
        // queue.
        const QueueItem* item = Queued(c.endpoint);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->request.method, "GET");
        EXPECT_TRUE(item->request.cacheToDisk);
        EXPECT_FALSE(item->request.retryRequestFromDisk);
        EXPECT_EQ(item->request.ignoreFrozenRequestsFlag, c.ignoreFreeze);
        EXPECT_FALSE(item->request.uriObject.has_value());
        EXPECT_FALSE(item->request.action.has_value());
        ASSERT_EQ(item->callbacks.size(), 1u);
        EXPECT_EQ(item->callbacks[0].group, c.group());
        EXPECT_EQ(item->responseTimeout, -1.0f);
        // With a cache timeout of 0 a cached answer does not spare the request. That is why the
        // second call, only 1000 ms later, still reaches the back end.
        EXPECT_EQ(item->cacheTimeout, 0);
        ExpectSearch(item->request, c.hits, c.helpers);

        // Waits for the network answer, which is also what fills the cache for the second call.
        ASSERT_TRUE(RunUntilLog(c.firstLog.size()));
        EXPECT_EQ(m_managers.log, c.firstLog);
        std::vector<BackendRequest> seen = SeenOn(c.path);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_TRUE(seen[0].violations.empty()) << seen[0].violations.front();
        EXPECT_EQ(ArgsOf(seen[0]), JsonValue(JsonTable{{"limit", 1000}, {"sort_by", "new"}}));

        // The next call: the cached answer at once, then the network's.
        m_now += 1000;
        // Cleared again so that the comparisons below see only the second call.
        m_managers.log.clear();
        c.call();
        // Compared before any frame has run, so whatever is in the log was delivered inside the
        // call. For these cases that is the cached answer and nothing else.
        EXPECT_EQ(m_managers.log, std::vector<std::string>(c.secondLog.begin(), c.secondLog.begin() + c.secondAtOnce));
        ASSERT_TRUE(RunUntilLog(c.secondLog.size()));
        EXPECT_EQ(m_managers.log, c.secondLog);
        // The cached answer came in addition to the request, not in place of it, so the back end
        // has now seen two.
        EXPECT_EQ(SeenOn(c.path).size(), 2u);
    }
}

// ---------------------------------------------------------------------------
// The typed records each manager gets

TEST_F(RequestServicesTest, BankAndCurrencyRecords) {
    BankServer bank(&m_managers);
    bank.GetBank();
    bank.GetCurrencies();
    ASSERT_TRUE(RunUntilLog(2));
    // Both requests are under way together, and their answers may arrive in either order.
    EXPECT_THAT(m_managers.log, ::testing::UnorderedElementsAre("GetBankSuccess", "GetCurrenciesSuccess"));
    // Currencies come in hit order.
    ASSERT_EQ(m_managers.currencies.size(), 2u);
    // Checked before the codes are read, because an id without a record leaves a null entry in the
    // list.
    ASSERT_TRUE(m_managers.currencies[0] && m_managers.currencies[1]);
    EXPECT_EQ(m_managers.currencies[0]->code, "gems");
    EXPECT_EQ(m_managers.currencies[1]->code, "coins");
    ASSERT_TRUE(m_managers.currencies[1]->purchaseRules.has_value());
    EXPECT_EQ(m_managers.currencies[1]->purchaseRules->size(), 2u);

    m_managers.log.clear();
    bank.GetBank();
    // No frame has run since the call, so the fresh answer cannot be in the log yet and the
    // handler still holds the cached one.
    ASSERT_THAT(m_managers.log, ElementsAre("GetBankCacheSuccess"));
    auto cachedBank = m_managers.handler->GetHitFromIndex<Bank>(0);
    ASSERT_NE(cachedBank, nullptr) << "the cached answer holds the bank record";
    EXPECT_EQ(cachedBank->balances.at("coins"), 1250);
    ASSERT_TRUE(RunUntilLog(2));
    // By now the fresh answer has replaced the cached one in the recorder, so the same lookup is
    // made again on a different handler. The whole map is compared this time, to notice a currency
    // too many.
    auto bankRecord = m_managers.handler->GetHitFromIndex<Bank>(0);
    ASSERT_NE(bankRecord, nullptr);
    EXPECT_EQ(bankRecord->balances, (std::map<std::string, int32_t>{{"coins", 1250}, {"gems", 12}}));
}

TEST_F(RequestServicesTest, CurrencyOrderNamingAMissingRecordGivesANoneEntry) {
    // The order names three ids and two of them yield nothing: \"missing\" has no record, and
    // \"x\" has a type nobody registered. Only \"c1\" can become a currency.
    m_backend.SetFixture("currencies", R"({"hits": {"c1": {"object_id": "c1", "object_type": "currency",
        "updated_on": 1, "code": "coins"}, "x": {"object_id": "x", "object_type": "unknown_kind"}},
        "order": ["missing", "c1", "x"], "helper_objects": {}})");
    BankServer bank(&m_managers);
    bank.GetCurrencies();
    ASSERT_TRUE(RunUntilLog(1));
    // The length follows the order, not the number of usable records, so \"c1\" keeps its place in
    // the middle: none, coins, none.
    ASSERT_EQ(m_managers.currencies.size(), 3u);
    EXPECT_EQ(m_managers.currencies[0], nullptr);
    ASSERT_NE(m_managers.currencies[1], nullptr);
    EXPECT_EQ(m_managers.currencies[1]->code, "coins");
    EXPECT_EQ(m_managers.currencies[2], nullptr) << "an unregistered type gives no record";
}

TEST_F(RequestServicesTest, InventoryAndCatalogueRecords) {
    InventoryServer inventory(&m_managers);
    inventory.GetInventory();
    ASSERT_TRUE(RunUntilLog(1));
    auto record = m_managers.handler->GetHitFromIndex<Inventory>(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->playerID, "player-7f3a");
    EXPECT_EQ(record->balances.at("taser"), 2);

    inventory.GetInventoryItems();
    // The log was not cleared, so the catalogue is the second entry after the inventory.
    ASSERT_TRUE(RunUntilLog(2));
    ASSERT_EQ(m_managers.items.size(), 2u);
    EXPECT_EQ(m_managers.items[0]->code, "taser");
    EXPECT_EQ(m_managers.items[1]->code, "crowbar");
    // Groups, categories and rarities share one table of helper objects in the answer; they are
    // told apart by type alone.
    ASSERT_EQ(m_managers.groups.size(), 2u);
    EXPECT_EQ(m_managers.groups[0]->code, "cosmetic");
    EXPECT_EQ(m_managers.groups[1]->code, "boost");
    ASSERT_EQ(m_managers.categories.size(), 1u);
    EXPECT_EQ(m_managers.categories[0]->code, "takedown");
    ASSERT_EQ(m_managers.rarities.size(), 2u);
    EXPECT_EQ(m_managers.rarities[0]->code, "rare");
}

TEST_F(RequestServicesTest, CatalogueWithoutRaritiesGivesAnEmptyList) {
    // Only groups are present. The lists without records must arrive empty within a success; a
    // missing kind is not a failure.
    m_backend.SetFixture("inventory-items", R"({"hits": {}, "order": [], "helper_objects": {
        "g1": {"object_id": "g1", "object_type": "inventory_group", "code": "a"},
        "g2": {"object_id": "g2", "object_type": "inventory_group", "code": "b"}}})");
    InventoryServer inventory(&m_managers);
    inventory.GetInventoryItems();
    ASSERT_TRUE(RunUntilLog(1));
    EXPECT_TRUE(m_managers.items.empty());
    EXPECT_EQ(m_managers.groups.size(), 2u);
    EXPECT_TRUE(m_managers.categories.empty());
    EXPECT_TRUE(m_managers.rarities.empty());
}

TEST_F(RequestServicesTest, ProductsWithCategoriesAndSpecialOffers) {
    ProductServer products(&m_managers);
    products.GetProducts();
    ASSERT_TRUE(RunUntilLog(1));
    // A reference to the recorder's member, so it would follow a later answer. This test makes no
    // further call.
    const ResponseHandlerPtr& h = m_managers.handler;
    ASSERT_EQ(h->GetNumHits(), 2);
    auto first = h->GetHitFromIndex<Product>(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, "coin_pack_small");
    ASSERT_NE(first->extraData, nullptr);
    auto categories = h->GetHelperObjects<ProductCategory>();
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0]->code, "coins");
    // The request's own search names only ProductCategory as helper class, and still the offers
    // can be read here: the search concerns the cache, not what a network answer may contain.
    auto offers = h->GetHelperObjects<ProductSpecialOffer>();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0]->productCode, "starter_pack");
}

TEST_F(RequestServicesTest, CrossPromotionAdsInOrderWithTheirLocations) {
    CrossPromotionServer crossPromotion(&m_managers);
    crossPromotion.GetCrossPromotion();
    ASSERT_TRUE(RunUntilLog(1));
    const ResponseHandlerPtr& h = m_managers.handler;
    std::vector<std::string> names;
    // Follows the answer's order id by id. Each ad is a hit, and its locationId leads to a
    // location among the helper objects, so \"Tower game@boot\" joins a name from each side.
    for (const std::string& id : h->GetOrder()) {
        auto ad = h->GetHit<CrossPromotionAd>(id);
        ASSERT_NE(ad, nullptr);
        auto location = h->GetHelperObject<CrossPromotionLocationInfo>(*ad->locationId);
        ASSERT_NE(location, nullptr);
        names.push_back(*ad->name + "@" + *location->name);
    }
    EXPECT_THAT(names, ElementsAre("Tower game@boot", "Racing game@level_complete"));
}

TEST_F(RequestServicesTest, WhileRequestsAreFrozenTheBalancesStillGoOutAndTheCataloguesComeFromTheCache) {
    BankServer bank(&m_managers);
    InventoryServer inventory(&m_managers);
    // The currencies have to be answered once before the freeze, so that there is something in the
    // cache to serve during it.
    bank.GetCurrencies();
    ASSERT_TRUE(RunUntilLog(1));
    // The back end freezes requests with its next answer.
    m_backend.SetFixture("bank", R"({"hits": {"b1": {"object_id": "b1", "object_type": "bank", "updated_on": 1,
        "balances": {"coins": 5}}}, "order": ["b1"], "helper_objects": {}, "extra_data": {"freeze_requests": true}})");
    bank.GetBank();
    // The freeze takes effect only when the client has read this answer; without the wait the
    // calls below would still run unfrozen.
    ASSERT_TRUE(RunUntilLog(2));
    ASSERT_TRUE(Client().GetAuthPlayer().freezeRequests());
    // Clears the two requests made before the freeze, so that the counts below speak only of what
    // was sent during it.
    m_backend.ClearRequests();
    m_managers.log.clear();

    // Frozen: the currencies' cached answer counts as final and nothing is sent ...
    m_now += 60000;
    bank.GetCurrencies();
    EXPECT_THAT(m_managers.log, ElementsAre("GetCurrenciesSuccess"));
    // ... a catalogue never cached is not sent at all ...
    inventory.GetInventoryItems();
    // There is neither a cached answer nor a request here, and at this point the manager has heard
    // nothing either: the log still held only the currencies.
    EXPECT_EQ(Queued("inventory-items"), nullptr);
    // ... while bank and inventory still go out.
    bank.GetBank();
    inventory.GetInventory();
    ASSERT_TRUE(RunUntil([&] { return SeenOn("/bank").size() == 1 && SeenOn("/inventory").size() == 1; }));
    // Gives a request that was wrongly let through another second to arrive; the absence of the
    // two paths means little without it.
    driver.RunFor(1.0);
    EXPECT_TRUE(SeenOn("/currencies").empty());
    EXPECT_TRUE(SeenOn("/inventory-items").empty());
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(RequestServicesTest, FailuresReachEveryManagerWithoutDetailsButTheLevelList) {
    for (const char* path : {"/bank", "/currencies", "/inventory", "/inventory-items", "/products", "/cross-promotion",
                             "/vantrel/levels"})
        m_backend.Script(TestSupport::ScriptedAnswer::Status("GET", path, 500));
    BankServer bank(&m_managers);
    InventoryServer inventory(&m_managers);
    ProductServer products(&m_managers);
    CrossPromotionServer crossPromotion(&m_managers);
    LevelServer levels(&m_managers);
    bank.GetBank();
    bank.GetCurrencies();
    inventory.GetInventory();
    inventory.GetInventoryItems();
    products.GetProducts();
    crossPromotion.GetCrossPromotion();
    levels.GetLevels();
    // Seven calls and one failure for each. The order of arrival is left open, hence the unordered
    // comparison.
    ASSERT_TRUE(RunUntilLog(7));
    EXPECT_THAT(m_managers.log,
                ::testing::UnorderedElementsAre("GetBankFail", "GetCurrenciesFail", "FailedInventory",
                                                "FailedInventoryItems", "GetProductsFail", "GetCrossPromotionFailed",
                                                "GetLevelsFail"));
    const JsonValue* code = m_managers.error.Find("code");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(*code, JsonValue(500)) << "the level list hands the error table on";
    // Only the presence of the status is checked; its text is left to the back end.
    EXPECT_NE(m_managers.error.Find("status"), nullptr);
}

TEST_F(RequestServicesTest, AnAnswerArrivingAfterItsServiceIsGoneIsDropped) {
    // Held by pointer so that it can be destroyed while its request is still waiting. The managers
    // live on, so a callback made in spite of that would show in the log.
    auto bank = std::make_unique<BankServer>(&m_managers);
    bank->GetBank();
    bank.reset();
    // Destroying the service does not stop the request: it still reaches the back end, and only
    // its answer is dropped.
    ASSERT_TRUE(RunUntil([&] { return SeenOn("/bank").size() == 1; }));
    // Leaves time for the answer to come back, since the back end has recorded the request before
    // the client sees the reply.
    driver.RunFor(0.5);
    EXPECT_TRUE(m_managers.log.empty());
}

TEST_F(RequestServicesTest, WithoutABackEndClientEveryRequestFailsAtOnce) {
    // Removes the client that the fixture built, before either service makes a call.
    m_module.reset();
    BankServer bank(&m_managers);
    LevelServer levels(&m_managers);
    bank.GetBank();
    levels.GetLevels();
    // No frame is stepped, so both failures were reported inside the calls, and their order is
    // that of the calls.
    EXPECT_THAT(m_managers.log, ElementsAre("GetBankFail", "GetLevelsFail"));
    // The failure is made on this side: the code -1 stands where a failed request would have its
    // HTTP status, so a manager can tell the two apart.
    EXPECT_EQ(m_managers.error, (JsonTable{{"code", -1}, {"status", ServiceRequest::NO_CLIENT_STATUS}}));
}

// ---------------------------------------------------------------------------
// Level list

TEST_F(RequestServicesTest, LevelListInPlayOrderFromTheCacheBeforeTheFreshAnswer) {
    LevelServer levels(&m_managers);
    levels.GetLevels();
    const QueueItem* item = Queued("vantrel/levels");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->request.cacheToDisk);
    EXPECT_FALSE(item->request.retryRequestFromDisk);
    EXPECT_FALSE(item->request.ignoreFrozenRequestsFlag);
    // In milliseconds of the test's clock. Unlike the timeout of 0 of the other services, it lets
    // a recent cached list stand in for the request.
    EXPECT_EQ(item->cacheTimeout, 5000);
    EXPECT_EQ(item->callbacks.at(0).group, levels.GetRequestGroup());
    ExpectSearch(item->request, std::type_index(typeid(Level)), std::vector<std::type_index>{typeid(LevelOrder)});
    ASSERT_TRUE(RunUntilLog(1));
    EXPECT_THAT(m_managers.log, ElementsAre("GetLevelsSuccess"));
    EXPECT_THAT(Names(m_managers.levels), ElementsAre("stage_01", "stage_02", "stage_03", "stage_04", "stage_05"));
    std::vector<BackendRequest> seen = SeenOn("/vantrel/levels");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(ArgsOf(seen[0]), JsonValue(JsonTable{{"limit", 1000}, {"sort_by", "new"}}));

    // Within 5 s: the cached list at once and no call.
    m_now += 4000;
    levels.GetLevels();
    // The cached list is 4000 ms old, below the limit of 5000, so it counts as final. The log now
    // has the first answer and this one.
    EXPECT_THAT(m_managers.log, ElementsAre("GetLevelsSuccess", "GetLevelsSuccess"));
    // Enough frames for a request to arrive if one had been queued. They do not age the cache,
    // because the clock moves only with m_now.
    driver.RunFor(1.5);
    EXPECT_EQ(SeenOn("/vantrel/levels").size(), 1u);

    // Later: the cached list at once, then the fresh one (both as success).
    m_backend.SetFixture("vantrel/levels", R"({"hits": {
        "a": {"object_id": "a", "object_type": "vantrel_level", "updated_on": 1, "name": "new_a"},
        "b": {"object_id": "b", "object_type": "vantrel_level", "updated_on": 1, "name": "new_b"}},
        "order": ["a", "b"], "helper_objects": {
        "o": {"object_id": "o", "object_type": "level_order", "updated_on": 1, "ordered_level_ids": ["b", "a"]}}})");
    m_now += 10000;
    m_managers.log.clear();
    // The cached list is now 4000 + 10000 = 14000 ms old, past the limit of 5000, so it is
    // delivered first and a request is sent as well.
    levels.GetLevels();
    ASSERT_THAT(m_managers.log, ElementsAre("GetLevelsSuccess"));
    // Still the five old names, although the back end already has the new fixture: this list can
    // only come from the cache.
    EXPECT_THAT(Names(m_managers.levels), ElementsAre("stage_01", "stage_02", "stage_03", "stage_04", "stage_05"));
    // Both lists arrive under the same name, so the second entry is what shows that the fresh one
    // is there.
    ASSERT_TRUE(RunUntilLog(2));
    EXPECT_THAT(Names(m_managers.levels), ElementsAre("new_b", "new_a")) << "the order's sequence, not the hits'";
}

// The first run on a device: the level list baked into the packaged cache.
class PackagedLevelListTest : public TestSupport::BackendClientTest {
protected:
    void PrepareClient() override {
        Engine::Resources::SetRoot({});  // the packaged assets
        // The game's record types, as its interface component registers them.
        SVServer::Server::ServerObjectFactory::RegisterType<Level>("vantrel_level");
        // Both types are registered before the test asks for the list, as the packaged records
        // need them just as much as those from the network.
        SVServer::Server::ServerObjectFactory::RegisterType<LevelOrder>("level_order");
    }
    // A recorder of its own, since this fixture builds on the client fixture and not on the one
    // above, which turns the packaged cache off.
    Managers m_managers;
};

TEST_F(PackagedLevelListTest, TheBakedLevelListArrivesAtOnceAndTheBackEndsAnswerAfterIt) {
    // The large updated_on marks these records as new, because a record replaces a cached one when
    // it is the newer of the two.
    m_backend.SetFixture("vantrel/levels", R"({"hits": {
        "n1": {"object_id": "n1", "object_type": "vantrel_level", "updated_on": 1800000000000, "name": "fresh_1"}},
        "order": ["n1"], "helper_objects": {"no": {"object_id": "no", "object_type": "level_order",
        "updated_on": 1800000000000, "ordered_level_ids": ["n1"]}}})");
    LevelServer levels(&m_managers);
    levels.GetLevels();
    ASSERT_THAT(m_managers.log, ElementsAre("GetLevelsSuccess")) << "the packaged copy, inside the call";
    ASSERT_EQ(m_managers.levels.size(), 5u);
    EXPECT_THAT(Names(m_managers.levels), ElementsAre("stage_01", "stage_02", "stage_03", "stage_04", "stage_05"));
    // The levels are read by position, which holds because the list is already in play order: the
    // third and the fifth are end stages.
    EXPECT_EQ(m_managers.levels[2]->levelType, "endstage");
    EXPECT_EQ(m_managers.levels[4]->levelType, "endstage");
    EXPECT_EQ(m_managers.levels[4]->clientID, "Level_05");
    EXPECT_EQ(m_managers.levels[0]->clientID, "Level_01");
    // The back end has seen nothing yet, so the five levels can only have come from the packaged
    // copy.
    EXPECT_TRUE(SeenOn("/vantrel/levels").empty());
    ASSERT_TRUE(RunUntil([&] { return m_managers.log.size() >= 2; }));
    // The fresh list replaces the packaged one as a whole: one level remains, with none of the
    // five carried over.
    EXPECT_THAT(Names(m_managers.levels), ElementsAre("fresh_1"));
}

struct LevelOrderCase {
    const char* name;
    // JSON text pasted into the order record, so a case can change the list of ids or leave the
    // member out altogether.
    const char* resources;
    std::vector<std::string> names;  // "" for a none entry
};

TEST_F(RequestServicesTest, LevelListFollowsItsOrder) {
    // The hits are a, b and c in every case, so the difference lies in the order record alone. An
    // id it leaves out is dropped, an id without a level keeps an empty place, and a record
    // without the list counts as an empty order.
    const std::vector<LevelOrderCase> cases = {
        {"reversed", R"("ordered_level_ids": ["b", "a"])", {"B", "A"}},
        {"unknown id keeps its place", R"("ordered_level_ids": ["c", "zz", "a"])", {"C", "", "A"}},
        {"empty order", R"("ordered_level_ids": [])", {}},
        {"no order member", R"("name": "order")", {}},
    };
    LevelServer levels(&m_managers);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LevelOrderCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each answer is newer than the last, so that its records replace the cached ones.
        const std::string updated = std::to_string(i + 1);
        // The part shared by the three hits. It begins by closing the quote of the id and ends by
        // opening that of the name, so a + hit + A gives \"a\", \"object_type\":
        // \"vantrel_level\", \"updated_on\": 1, \"name\": \"A\" in the first round.
        const std::string hit = R"(", "object_type": "vantrel_level", "updated_on": )" + updated + R"(, "name": ")";
        m_backend.SetFixture("vantrel/levels", R"({"hits": {"a": {"object_id": "a)" + hit + R"(A"},
            "b": {"object_id": "b)" + hit + R"(B"}, "c": {"object_id": "c)" + hit + R"(C"}},
            "order": ["a", "b", "c"], "helper_objects": {"o": {"object_id": "o", "object_type": "level_order",
            "updated_on": )" + updated + ", " + c.resources + "}}}");
        m_managers.log.clear();
        // Far beyond the level list's limit of 5000 ms; otherwise the cached list would be final
        // and the new fixture would not be fetched.
        m_now += 60000;
        levels.GetLevels();
        // From the second round on, the last round's list comes first from the cache.
        ASSERT_TRUE(RunUntilLog(i == 0 ? 1 : 2));
        EXPECT_EQ(m_managers.log.back(), "GetLevelsSuccess");
        // The recorder holds the list delivered last. After a single entry in a later round this
        // would still be the list of the round before.
        EXPECT_EQ(Names(m_managers.levels), c.names);
    }
}

TEST_F(RequestServicesTest, LevelListWithoutItsOrderIsAFailure) {
    // The answer has a usable level but no order record. That differs from an order with an empty
    // list, which the test above expects as a success with no levels.
    m_backend.SetFixture("vantrel/levels", R"({"hits": {"a": {"object_id": "a", "object_type": "vantrel_level",
        "updated_on": 1, "name": "A"}}, "order": ["a"], "helper_objects": {}})");
    LevelServer levels(&m_managers);
    levels.GetLevels();
    ASSERT_TRUE(RunUntilLog(1));
    EXPECT_THAT(m_managers.log, ElementsAre("GetLevelsFail"));
    // A missing member is compared as an empty JsonValue, so the test fails with a message instead
    // of reading through a null pointer.
    EXPECT_EQ(m_managers.error.Find("code") ? *m_managers.error.Find("code") : JsonValue(),
              JsonValue(LevelServer::MISSING_ORDER_CODE));
    EXPECT_EQ(m_managers.error.Find("status") ? *m_managers.error.Find("status") : JsonValue(),
              JsonValue(LevelServer::MISSING_ORDER_STATUS));
}

// ---------------------------------------------------------------------------
// The builders nothing in the game calls yet, and the ledger upload

struct Outcome {
    // Collects what the free builder functions report through callbacks, as they have no delegate.
    // The log tells which callback ran and how often.
    std::vector<std::string> log;
    ResponseHandlerPtr handler;
    JsonTable error;
};

TEST_F(RequestServicesTest, PurchaseIsAPostToTheEscapedProductCode) {
    struct Case {
        const char* code;
        const char* target;  // the address as sent
        bool known;
    };
    // The second code holds the characters that would split an address: raw, its slash would add a
    // segment, ? would start the query and # would cut off the rest. Escaped, they become %2F, %3F
    // and %23, and the action still follows as its own segment.
    const std::vector<Case> cases = {
        {"no_ads", "/products/no_ads/purchase", true},
        {"coin pack/1?x=#", "/products/coin%20pack%2F1%3Fx%3D%23/purchase", false},
        {"..", "/products/%2E%2E/purchase", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_backend.ClearRequests();
        // The callbacks write into this object by reference, so it has to live until one of them
        // has run; the wait further down keeps the round open for that.
        Outcome out;
        BaseOptions options;
        Economy::RequestPurchase(
            c.code, options, [&](const JsonTable& e) { out.error = e; out.log.push_back("error"); },
            [&](const ResponseHandlerPtr& h) { out.handler = h; out.log.push_back("finished"); });
        const QueueItem* item = Queued("products");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->request.method, "POST");
        EXPECT_EQ(item->request.action, "purchase");
        // A purchase is neither cached nor kept for another attempt from disk, so an old one
        // cannot be answered or sent again later. It does go out while requests are frozen.
        EXPECT_FALSE(item->request.cacheToDisk);
        EXPECT_FALSE(item->request.retryRequestFromDisk);
        EXPECT_TRUE(item->request.ignoreFrozenRequestsFlag);
        EXPECT_FALSE(item->callbacks.at(0).cache);
        ExpectSearch(item->request, std::nullopt, std::nullopt);
        ASSERT_TRUE(RunUntil([&] { return !out.log.empty(); }));
        std::vector<BackendRequest> seen = m_backend.Requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "POST");
        // Compares only the part before the query. Without a ? find() gives npos, and substr()
        // then takes the whole address.
        EXPECT_EQ(seen[0].target.substr(0, seen[0].target.find('?')), c.target);
        EXPECT_TRUE(seen[0].violations.empty()) << seen[0].violations.front();
        EXPECT_EQ(ArgsOf(seen[0]), JsonValue(JsonTable{{"limit", 1000}, {"sort_by", "new"}}));
        // The back end has only the first product. For the other two an unknown-product answer is
        // the wanted result, as it shows that the escaped code led to no other address.
        if (c.known) {
            ASSERT_THAT(out.log, ElementsAre("finished"));
            auto purchase = out.handler->GetHitFromIndex<Purchase>(0);
            ASSERT_NE(purchase, nullptr);
            EXPECT_EQ(purchase->productCode, "no_ads");
            EXPECT_FALSE(purchase->isRestore);
        } else {
            ASSERT_THAT(out.log, ElementsAre("error"));
            EXPECT_EQ(MemberOf(out.error, "code"), JsonValue(404)) << "the code stayed one segment";
        }
    }
}

TEST_F(RequestServicesTest, CatalogueBuilderWithHitCriteriaOnly) {
    Outcome out;
    BaseOptions options;
    auto record = [&](const char* what) {
        // Takes the name by value because the parameter is gone once record returns, and the
        // outcome by reference because it outlives both callbacks.
        return [&out, what](const ResponseHandlerPtr& h) { out.handler = h; out.log.push_back(what); };
    };
    // Passes a hit search without a helper search, which the product service itself does not do;
    // the builder must leave the helper part unset.
    Economy::GetProducts(options, SVServer::Server::CacheSearchCriteria::ForType<Product>(),
                         [&](const JsonTable&) { out.log.push_back("error"); }, record("finished"), record("cache"));
    const QueueItem* item = Queued("products");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->request.cacheToDisk);
    EXPECT_FALSE(item->request.ignoreFrozenRequestsFlag);
    ASSERT_TRUE(item->request.hitCacheSearch.has_value());
    EXPECT_FALSE(item->request.helperCacheSearch.has_value());
    ASSERT_TRUE(RunUntil([&] { return !out.log.empty(); }));
    // The cache callback was passed too but did not run: this test has cached no products before
    // the call.
    EXPECT_THAT(out.log, ElementsAre("finished"));
    EXPECT_EQ(out.handler->GetNumHits(), 2);
}

TEST_F(RequestServicesTest, LedgerUploadBodyReachesTheBackEndAndItsAnswerIsRead) {
    using Mutation = PartialOnlineData::Mutation;
    std::vector<Mutation> data(2);
    // The values follow the order of the fields: index, amount, type, description, object type,
    // key. One change takes 50 coins, the other adds one crowbar.
    data[0] = {7, -50, "spend", "speed upgrade", Mutation::ObjectType::BANK, "coins"};
    data[1] = {8, 1, "grant", "progress reward", Mutation::ObjectType::INVENTORY, "crowbar"};
    PartialOnlineData::PartialOnlineDataOptions options(data, std::vector<std::string>{"bank", "base_inventory"});
    Outcome out;
    PartialOnlineData::SendPartialOnlineData(
        options, [&](const JsonTable& e) { out.error = e; out.log.push_back("error"); },
        [&](const ResponseHandlerPtr& h) { out.handler = h; out.log.push_back("finished"); });
    const QueueItem* item = Queued("partial-online-data");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->request.method, "POST");
    EXPECT_FALSE(item->request.cacheToDisk);
    EXPECT_FALSE(item->request.retryRequestFromDisk);
    // Unlike a purchase, the upload waits while requests are frozen.
    EXPECT_FALSE(item->request.ignoreFrozenRequestsFlag);
    EXPECT_FALSE(item->callbacks.at(0).cache);
    // Filed under no group, so the request is not tied to the lifetime of a service object.
    EXPECT_EQ(item->callbacks.at(0).group, "");
    ExpectSearch(item->request, std::nullopt, std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return !out.log.empty(); }));
    // The message adds the status text when there is one and is empty otherwise, so it does not
    // read through a null pointer.
    ASSERT_THAT(out.log, ElementsAre("finished")) << (out.error.Find("status") ? out.error.Find("status")->AsString() : "");

    std::vector<BackendRequest> seen = SeenOn("/partial-online-data");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].violations.empty()) << seen[0].violations.front();
    JsonTable expected;
    // Built by the same method that fills the request, so this checks the way over the wire; the
    // content of such a body is covered by the LedgerUploadBody test.
    options.UpdateArgs(expected);
    EXPECT_EQ(ArgsOf(seen[0]), JsonValue(expected));

    auto history = out.handler->GetHitFromIndex<MutationHistoryData>(0);
    ASSERT_NE(history, nullptr);
    // The highest index of the upload, 7 and 8, so both changes were taken in.
    EXPECT_EQ(history->currentMutationIndex, 8);
    // The player's records came back with the changes applied, into the cache.
    auto bank = out.handler->GetHelperObject<Bank>("bank-7f3a");
    ASSERT_NE(bank, nullptr);
    // 1250 coins in the fixture less the 50 spent. The crowbar count below rises by the one that
    // was granted.
    EXPECT_EQ(bank->balances.at("coins"), 1200);
    auto inventory = out.handler->GetHelperObject<Inventory>("inv-7f3a");
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->balances.at("crowbar"), 2);
    // Records from the answer enter the client's cache even though the request itself was not
    // marked for caching to disk.
    EXPECT_NE(Client().GetObjectFromCache<Bank>("bank-7f3a"), nullptr);
}

TEST_F(RequestServicesTest, MalformedLedgerUploadIsRefusedByTheBackEnd) {
    // A body the back end cannot apply is refused and the caller hears of it.
    class Broken : public BaseOptions {
    public:
        void UpdateArgs(JsonTable& args) const override {
            BaseOptions::UpdateArgs(args);
            // The single element has text where the index should be a number, and lacks the object
            // type and the parameters. It passes AddArg, which objects only to a key used twice.
            AddArg(args, "queue", JsonList{JsonValue(JsonTable{{"mutation_index", "seven"}})});
        }
    };
    Broken options;
    Outcome out;
    // The builder's own body is replaced through a raw request of the same shape.
    SVServer::Server::Request request;
    // The same method and endpoint as the builder uses, so the back end treats it as a ledger
    // upload and judges only the body.
    request.method = "POST";
    request.endpoint = "partial-online-data";
    options.UpdateArgs(request.requestData.args);
    SVServer::ServerAccess::AddRequest(
        request, "", [&](const JsonTable& e) { out.error = e; out.log.push_back("error"); },
        [&](const ResponseHandlerPtr&) { out.log.push_back("finished"); });
    ASSERT_TRUE(RunUntil([&] { return !out.log.empty(); }));
    ASSERT_THAT(out.log, ElementsAre("error"));
    // A refusal of the content: the request arrived, and the code differs from the -1 that stands
    // for a missing client.
    EXPECT_EQ(MemberOf(out.error, "code"), JsonValue(400));
}

}  // namespace
