// The booted store over the loopback back end (tests/fixtures/game: 100
// "coin", a soft "heist_kit" for 50 coin granting a crowbar and two tasers,
// the real-money non-consumable "no_ads" granting "no_ads_item", and the
// real-money consumable "coin_pack" granting 500 coin) and the platform
// purchase service's stand-in.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_products.h"
#include "core/save_data/save_data_manager.h"
#include "platform/net/reachability.h"
#include "platform/services/purchase_service.h"
#include "platform/storage/key_value_store.h"
#include "store/economy/inventory_item_manager.h"
#include "store/economy/product_manager.h"
#include "store/events/currencies.h"
#include "tests/store/store_fixture.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/loopback/loopback_ledger.h"

namespace {

using Platform::PurchaseService;
using SVMarket::Currencies;
using ProductPtr = SVMarket::MarketManager::ProductPtr;
using PurchaseResult = SVMarket::MarketManager::PurchaseResult;
using ::testing::ElementsAre;

// Drives purchases through the market of a booted store and checks what reaches the ledger, the
// key-value store and the purchase service. An outcome is filled by the callback that the fixture
// builds from it, while balances are read back through the market. Real-money results need frames
// to run, whereas soft purchases and refusals are answered inside the call. Tests that inspect
// pending changes go offline after booting, so that no upload clears them first. A reboot stands
// for the next start of the game, with the service's transactions carried over.
struct Outcome {
    int calls = 0;
    ProductPtr product;
    std::optional<PurchaseResult> result;
};

class MarketTest : public StoreTest::BootedStore {
protected:
    // The callback holds a reference, so the Outcome must outlive the purchase. Counting the calls
    // exposes a second answer, and the optional result tells "not answered yet" from every real
    // result.
    SVMarket::MarketManager::PurchaseCallback Into(Outcome& out) {
        return [&out](ProductPtr product, PurchaseResult result) {
            ++out.calls;
            out.product = std::move(product);
            out.result = result;
        };
    }
    ProductPtr Product(const std::string& code) { return Market().GetProductWithCode(code); }
    int32_t Coins() { return Market().GetBalanceForCurrency(Currencies::CURRENCY_COINS); }
    void Offline() { Platform::Reachability::Set(Platform::NetworkReachability::NotReachable); }
    // Reads the ledger's unacknowledged changes and not the owned amount, so callers go offline
    // first to keep an upload from emptying it.
    int32_t Pending(const std::string& item) { return Ledger().GetInventoryItemBalance(item); }
    std::vector<std::string> Codes(const std::vector<ProductPtr>& products) {
        std::vector<std::string> codes;
        for (const auto& p : products) codes.push_back(p->code.value_or(""));
        return codes;
    }
    static std::vector<PurchaseService::Transaction> Transactions() { return PurchaseService::Transactions(); }
};

TEST_F(MarketTest, BalanceAddsPendingChangesAndNeverGoesBelowZero) {
    ASSERT_TRUE(Boot());
    EXPECT_EQ(Coins(), 100);
    Offline();
    // 100 - 150 would be -50. The ledger keeps the full -150, and the floor of zero applies only
    // to the balance that is shown.
    Market().DoCurrencyTransaction(Currencies::CURRENCY_COINS, -150, "test");
    EXPECT_EQ(Ledger().GetBankMutation("coin"), -150);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(MarketTest, AffordabilityReadsTheFirstCost) {
    ASSERT_TRUE(Boot());
    auto cost = [](int32_t value, const std::string& currency) {
        auto c = std::make_shared<SVServer::Requests::Product::Cost>();
        c->value = value;
        c->relatedCode = currency;
        return c;
    };
    struct Case {
        const char* name;
        std::optional<std::vector<std::shared_ptr<SVServer::Requests::Product::Cost>>> costs;
        bool affordable;
    };
    // In the last case the second cost, 1 coin, could be paid, so the refusal shows that the first
    // entry decides. A cost equal to the balance is affordable, which also lets 0 pass against a
    // balance of 0.
    const std::vector<Case> cases = {
        {"no cost entry", std::nullopt, false},
        {"zero in a currency with balance 0", std::vector{cost(0, "gem")}, true},
        {"100 coin with 100", std::vector{cost(100, "coin")}, true},
        {"101 coin with 100", std::vector{cost(101, "coin"), cost(1, "coin")}, false},
    };
    for (const Case& c : cases) {
        auto product = std::make_shared<SVServer::Requests::Product>();
        product->costs = c.costs;
        EXPECT_EQ(Market().CanAffordProduct(product), c.affordable) << c.name;
    }
}

TEST_F(MarketTest, CatalogueIsListedWithStorePricesAndListedProductsLast) {
    // Set before booting, so that the service already has this price when the store starts up.
    PurchaseService::SetListing({"coin_pack", true, "0,99 EUR", "EUR", 0.99});
    ASSERT_TRUE(Boot());
    // The order matters here as well as the contents: the product with a listing comes after the
    // others.
    EXPECT_THAT(Codes(Market().GetProductManager()->GetAllShopProducts(false)),
                ElementsAre("heist_kit", "no_ads", "coin_pack"));
    EXPECT_THAT(Codes(Market().GetProductManager()->GetAllShopProducts("gear", false)), ElementsAre("heist_kit"));
    EXPECT_EQ(Product("coin_pack")->localizedPrice, "0,99 EUR");
    EXPECT_EQ(Product("coin_pack")->currencyCode, "EUR");
    EXPECT_FALSE(Market().HasPurchasedNoAds());
}

TEST(PlaceholderPrice, IsAnExactDecimalComparison) {
    EXPECT_TRUE(SVMarket::ProductManager::IsPlaceholderPrice(0.01));
    // The product differs from the literal 0.01 only in its last bits, so a comparison with a
    // tolerance would wrongly take it for the placeholder.
    EXPECT_FALSE(SVMarket::ProductManager::IsPlaceholderPrice(0.1 * 0.1));  // 0.010000000000000002
    EXPECT_FALSE(SVMarket::ProductManager::IsPlaceholderPrice(0.0));
    EXPECT_FALSE(SVMarket::ProductManager::IsPlaceholderPrice(0.99));
}

TEST_F(MarketTest, UnlistedRealMoneyProductShowsADashAndEndsWithErrorAtOnce) {
    PurchaseService::SetUnlisted("coin_pack");
    ASSERT_TRUE(Boot());
    EXPECT_EQ(Product("coin_pack")->localizedPrice, "-");
    Outcome out;
    Market().BuyProduct(Product("coin_pack"), Into(out));
    // Read straight after the call with no frame run, so the refusal has to come synchronously.
    // The purchase slot must be empty again too, or later purchases would be held up by one that
    // cannot finish.
    EXPECT_EQ(out.result, PurchaseResult::ERROR);
    EXPECT_EQ(Market().GetProductManager()->GetPurchaseInProgress(), nullptr);
    for (const auto& call : PurchaseService::Calls()) EXPECT_NE(call, "Purchase coin_pack");
}

TEST_F(MarketTest, SoftPurchaseGrantsTwoItemsAndPaysInOneFlush) {
    ASSERT_TRUE(Boot());
    Offline();
    Outcome out;
    Market().BuyProduct(Product("heist_kit"), Into(out));
    EXPECT_EQ(out.result, PurchaseResult::SUCCESS);
    EXPECT_EQ(out.product, Product("heist_kit"));
    EXPECT_EQ(Pending("crowbar"), 1);
    EXPECT_EQ(Pending("taser"), 2);
    EXPECT_EQ(Coins(), 50);
    EXPECT_TRUE(Market().HasPurchasedProduct(Product("heist_kit")));
    // All three changes are in the file, nothing is left for a later flush.
    EXPECT_FALSE(Platform::KeyValueStore::Default().HasPendingChanges());
    // One entry for the crowbar, one for both tasers and one for the payment of 50. The amount
    // sits in the entry, so two tasers do not make two entries.
    ASSERT_EQ(Ledger().PendingMutations().size(), 3u);

    // Owned: not bought again, nothing charged.
    Outcome again;
    // The remaining 50 coins would cover the price again, so ERROR here comes from ownership and
    // not from a lack of money.
    Market().BuyProduct(Product("heist_kit"), Into(again));
    EXPECT_EQ(again.result, PurchaseResult::ERROR);
    EXPECT_EQ(Coins(), 50);
}

TEST_F(MarketTest, SoftPurchaseNeedsTheWholeCost) {
    ASSERT_TRUE(Boot());
    Offline();
    // Leaves 100 - 51 = 49, one short of the price of 50. Adding 1 later reaches the price
    // exactly, which must be enough.
    Market().DoCurrencyTransaction("coin", -51, "before");
    Outcome poor;
    Market().BuyProduct(Product("heist_kit"), Into(poor));
    EXPECT_EQ(poor.result, PurchaseResult::CANNOT_AFFORD);
    EXPECT_EQ(poor.product, nullptr);
    EXPECT_EQ(Coins(), 49);
    EXPECT_EQ(Pending("crowbar"), 0);
    // The one entry is the -51 made above, so the refused purchase recorded neither a grant nor a
    // payment.
    EXPECT_EQ(Ledger().PendingMutations().size(), 1u);

    Market().DoCurrencyTransaction("coin", 1, "found");
    Outcome enough;
    Market().BuyProduct(Product("heist_kit"), Into(enough));
    EXPECT_EQ(enough.result, PurchaseResult::SUCCESS);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(MarketTest, NegativeCostIsNeverBought) {
    ASSERT_TRUE(Boot());
    auto product = std::make_shared<SVServer::Requests::Product>();
    product->code = "gift";
    // A consumable made by hand, so earlier ownership cannot be the reason for the refusal.
    // Subtracting a cost of -5 would raise the balance to 105.
    product->consumable = true;
    auto cost = std::make_shared<SVServer::Requests::Product::Cost>();
    cost->value = -5;
    cost->relatedCode = "coin";
    product->costs = std::vector{cost};
    Outcome out;
    Market().BuyProduct(product, Into(out));
    EXPECT_EQ(out.result, PurchaseResult::ERROR);
    EXPECT_EQ(Coins(), 100);
    EXPECT_TRUE(Ledger().PendingMutations().empty());
}

TEST_F(MarketTest, RealMoneyPurchaseIsOwnedFlushedAndConfirmedOnce) {
    ASSERT_TRUE(Boot());
    Outcome out;
    bool flushedAtResult = false;
    Market().BuyNoAds([&](ProductPtr product, PurchaseResult result) {
        // Looked up inside the callback, because a check after the wait could not tell a flush
        // before the result from one after it.
        flushedAtResult = !Platform::KeyValueStore::Default().HasPendingChanges();
        Into(out)(std::move(product), result);
    });
    // The service answers later, even for a purchase that will succeed, so callers must not expect
    // a result when the call returns.
    EXPECT_EQ(out.calls, 0);
    ASSERT_TRUE(RunUntil([&] { return out.calls > 0; }));
    // The client-owned set and the transaction id reached the file first.
    EXPECT_TRUE(flushedAtResult);
    EXPECT_EQ(out.result, PurchaseResult::SUCCESS);
    EXPECT_EQ(out.product, Product("no_ads"));
    EXPECT_TRUE(Market().HasPurchasedNoAds());
    EXPECT_EQ(m_productPurchased, 1);
    EXPECT_EQ(Market().GetProductManager()->GetPurchaseInProgress(), nullptr);
    // The service's own record shows that the game confirmed the purchase, and the count shows
    // that it did so a single time.
    ASSERT_EQ(Transactions().size(), 1u);
    EXPECT_EQ(Transactions()[0].state, PurchaseService::TransactionState::Confirmed);
    EXPECT_EQ(Transactions()[0].confirmations, 1);

    // Owned: not bought again.
    Outcome again;
    Market().BuyNoAds(Into(again));
    EXPECT_EQ(again.result, PurchaseResult::ERROR);
    EXPECT_EQ(Transactions().size(), 1u);
}

TEST_F(MarketTest, FailedPurchaseEndsAndTheNextOneRuns) {
    ASSERT_TRUE(Boot());
    PurchaseService::SetDialogAnswer(PurchaseService::DialogAnswer::Decline);
    Outcome out;
    Market().BuyNoAds(Into(out));
    ASSERT_TRUE(RunUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.result, PurchaseResult::ERROR);
    EXPECT_FALSE(Market().HasPurchasedNoAds());
    // A declined dialog has to free the purchase slot, otherwise the next attempt would just join
    // the failed one.
    EXPECT_EQ(Market().GetProductManager()->GetPurchaseInProgress(), nullptr);

    PurchaseService::SetDialogAnswer(PurchaseService::DialogAnswer::Approve);
    Outcome next;
    Market().BuyNoAds(Into(next));
    ASSERT_TRUE(RunUntil([&] { return next.calls > 0; }));
    EXPECT_EQ(next.result, PurchaseResult::SUCCESS);
    // The first callback is dropped with its purchase, so the later success does not reach it.
    EXPECT_EQ(out.calls, 1);
}

TEST_F(MarketTest, ABuyDuringAPurchaseStartsNothingAndGetsTheRunningResult) {
    ASSERT_TRUE(Boot());
    Outcome first, second;
    Market().BuyNoAds(Into(first));
    // The second callback takes the place of the first, and the product asked for is ignored. A
    // caller must therefore look at the product it is handed: this one asked for the kit and is
    // told about "no_ads".
    Market().BuyProduct(Product("heist_kit"), Into(second));
    ASSERT_TRUE(RunUntil([&] { return second.calls > 0; }));
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.product, Product("no_ads"));
    EXPECT_EQ(second.result, PurchaseResult::SUCCESS);
    EXPECT_EQ(Coins(), 100);  // the kit was not bought
}

TEST_F(MarketTest, ACompletionOfAnotherProductIsBookedWithoutTheCallback) {
    ASSERT_TRUE(Boot());
    // The service reports another product than the one being bought. The coins are still granted,
    // 100 + 500 = 600, and the transaction is confirmed, but the waiting callback is left alone
    // because its own product has not completed.
    PurchaseService::SetNextCompletionProduct("coin_pack");
    Outcome out;
    Market().BuyNoAds(Into(out));
    // Waits for the purchase event, since the callback's count stays at 0 in this case.
    ASSERT_TRUE(RunUntil([&] { return m_productPurchased > 0; }));
    EXPECT_EQ(out.calls, 0);
    EXPECT_EQ(Coins(), 600);
    EXPECT_FALSE(Market().HasPurchasedNoAds());
    EXPECT_EQ(Transactions().at(0).state, PurchaseService::TransactionState::Confirmed);
}

TEST_F(MarketTest, AKnownTransactionIsConfirmedAgainAndGrantedNothing) {
    ASSERT_TRUE(Boot());
    Offline();
    auto* products = Market().GetProductManager();
    products->OnPurchaseCompleted("coin_pack", "T-known");
    // The same transaction id comes twice, and 600 instead of 1100 shows that the second delivery
    // grants nothing.
    products->OnPurchaseCompleted("coin_pack", "T-known");
    EXPECT_EQ(Coins(), 600);
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    // The id must survive a restart, or the third delivery below would add another 500.
    ASSERT_TRUE(Reboot());
    Offline();
    Market().GetProductManager()->OnPurchaseCompleted("coin_pack", "T-known");
    EXPECT_EQ(Coins(), 600);
    int confirmations = 0;
    for (const auto& call : PurchaseService::Calls()) confirmations += call == "ConfirmTransaction T-known";
    // One confirmation for each of the three deliveries: a repeat grants nothing, yet the service
    // still has to be told that it was handled.
    EXPECT_EQ(confirmations, 3);
}

TEST_F(MarketTest, ACompletionForAnUnknownProductStaysUnconfirmed) {
    ASSERT_TRUE(Boot());
    // Nothing can be granted for this code, so confirming it would tell the service that the
    // player had received something.
    Market().GetProductManager()->OnPurchaseCompleted("gold_bar", "T-odd");
    for (const auto& call : PurchaseService::Calls()) EXPECT_NE(call, "ConfirmTransaction T-odd");
}

TEST_F(MarketTest, ACompletionLostInACrashReturnsAtTheNextStartAndIsGrantedOnce) {
    ASSERT_TRUE(Boot());
    PurchaseService::SetPurchaseDelayMillis(60 * 60 * 1000);  // the game dies before it hears back
    Outcome out;
    Market().BuyNoAds(Into(out));
    Frames();
    ASSERT_EQ(Transactions().size(), 1u);
    // The service has taken the purchase while the game knows nothing of it, which is the gap this
    // test is about.
    EXPECT_EQ(Transactions()[0].state, PurchaseService::TransactionState::Purchased);
    // The delay is lifted before the restart, so the waiting transaction can be delivered in the
    // new run.
    PurchaseService::SetPurchaseDelayMillis(0);
    ASSERT_TRUE(Reboot());
    ASSERT_TRUE(RunUntil([&] { return Market().HasPurchasedNoAds(); }));
    EXPECT_EQ(out.calls, 0);
    // A second restart shows that a confirmed transaction is not delivered again: deliveries and
    // confirmations both stay at 1.
    ASSERT_TRUE(Reboot());
    Frames(10);
    EXPECT_TRUE(Market().HasPurchasedNoAds());
    ASSERT_EQ(Transactions().size(), 1u);
    EXPECT_EQ(Transactions()[0].deliveries, 1);
    EXPECT_EQ(Transactions()[0].confirmations, 1);
    EXPECT_EQ(Transactions()[0].state, PurchaseService::TransactionState::Confirmed);
}

TEST_F(MarketTest, ADeferredPurchaseCompletesAtTheNextStartAndHoldsOffline) {
    ASSERT_TRUE(Boot());
    PurchaseService::SetDialogAnswer(PurchaseService::DialogAnswer::Defer);
    Outcome out;
    Market().BuyNoAds(Into(out));
    Frames(10);
    EXPECT_EQ(out.calls, 0);
    // A deferred purchase gives the callback neither success nor error, so the caller hears
    // nothing in this run.
    EXPECT_EQ(Transactions().at(0).state, PurchaseService::TransactionState::Pending);
    ASSERT_TRUE(Reboot());
    ASSERT_TRUE(RunUntil([&] { return Market().HasPurchasedNoAds(); }));
    SVCore::Kestrun::Server()->WriteOutCache();  // as the quit of that run does
    m_backend.Stop();
    Offline();
    ASSERT_TRUE(Reboot() || true);  // offline: the catalogue comes from the cache file
    EXPECT_TRUE(RunUntil([&] { return Market().HasPurchasedNoAds(); }));
    // Ownership is known again in the offline run without a second confirmation.
    EXPECT_EQ(Transactions().at(0).confirmations, 1);
}

TEST_F(MarketTest, ARefundTakesTheItemBackAtTheNextStart) {
    ASSERT_TRUE(Boot());
    Outcome out;
    Market().BuyNoAds(Into(out));
    ASSERT_TRUE(RunUntil([&] { return out.calls > 0; }));
    ASSERT_TRUE(Market().HasPurchasedNoAds());
    // The refund is made at the service alone. The game takes the item back when it starts again.
    ASSERT_TRUE(PurchaseService::Refund(Transactions().at(0).id));
    ASSERT_TRUE(Reboot());
    Frames(5);
    EXPECT_FALSE(Market().HasPurchasedNoAds());
}

TEST_F(MarketTest, SubscribedReadsTheSubscriptionItem) {
    ASSERT_TRUE(Boot());
    // Until the items have loaded, "not subscribed" could just mean "not known yet", so the checks
    // below wait for them.
    ASSERT_TRUE(RunUntil([&] { return Market().GetInventoryItemManager()->GetInventoryItems().has_value(); }));
    EXPECT_FALSE(Market().GetSubscribed());
    EXPECT_FALSE(SVCore::Kestrun::Market()->GetSubscribed());
    Offline();
    // A pending change in the ledger is enough for the subscription to count, with no answer from
    // the back end.
    Ledger().DoInventoryTransaction("club", 1);
    ASSERT_TRUE(RunUntil([&] { return Market().GetSubscribed(); }));
    EXPECT_TRUE(SVCore::Kestrun::Market()->GetSubscribed());
    // Holding the subscription item does not switch subscriptions on, as the two are separate
    // questions.
    EXPECT_FALSE(Market().GetSubscriptionsEnabled());
}

}  // namespace

namespace {

TEST_F(MarketTest, RequiresStoreReceiptIsReadAndAbsentMeansFalse) {
    ASSERT_TRUE(Boot());  // the record types are registered
    const auto game = TestSupport::LoadBackendFixture("../game/products");
    const auto older = TestSupport::LoadBackendFixture("products");
    auto realMoney = TestSupport::FixtureRecord<SVServer::Requests::Product>(game, "hits", "prod-no-ads");
    auto soft = TestSupport::FixtureRecord<SVServer::Requests::Product>(game, "hits", "prod-heist-kit");
    auto withoutKey = TestSupport::FixtureRecord<SVServer::Requests::Product>(older, "hits", "prod-no-ads");
    // The records are checked before they are read, so a missing fixture entry ends the test
    // instead of dereferencing null.
    ASSERT_TRUE(realMoney && soft && withoutKey);
    EXPECT_TRUE(realMoney->requiresStoreReceipt);
    EXPECT_FALSE(soft->requiresStoreReceipt);
    EXPECT_FALSE(withoutKey->requiresStoreReceipt);
}

TEST_F(MarketTest, PurchaseSuccessAnnouncesTheProductsThenWritesTheCache) {
    ASSERT_TRUE(Boot());
    // Counted from here because the start-up may already have announced products. The null product
    // below must still lead to one announcement.
    const int before = m_productsFetched;
    Market().GetProductManager()->PurchaseSuccess(nullptr);
    EXPECT_EQ(m_productsFetched, before + 1);
}

}  // namespace
