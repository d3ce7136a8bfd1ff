// The product half of the facade's store access: forwarded unchanged to the
// registered store's product face; none, false and no callback without one.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/services/products/market_access.h"
#include "core/facade/kestrun.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVServer::IMarketProducts;
using SVServer::MarketAccess;
using SVServer::Requests::Product;
using PurchaseResult = IMarketProducts::PurchaseResult;

// A store with a product face: one product, "no_ads", that costs 50 coins.
class FakeStore : public TestSupport::RecordingMarket, public IMarketProducts {
public:
    // The initializer of product at the end of the class has already run when this body starts, so
    // the pointer is set here. The two ids are the ones the lookups below answer to.
    FakeStore() {
        product->clientID = "no_ads";
        product->code = "NOADS";
    }
    // The product is recognised by pointer, so another Product object is refused even if it
    // carries the same ids. The price is met at exactly 50: a balance of 60 or 50 is enough, 49 is
    // not.
    bool CanAffordProduct(const ProductPtr& p) override { return p == product && balance >= 50; }
    bool HasPurchasedProduct(const ProductPtr& p) override { return p == product && purchased; }
    ProductPtr GetProductWithClientID(const std::string& clientID) override {
        return clientID == "no_ads" ? product : nullptr;
    }
    ProductPtr GetProductWithCode(const std::string& code) override { return code == "NOADS" ? product : nullptr; }
    // Takes no look at the balance, which is why the last purchase in the test below succeeds with
    // only 10 coins.
    void BuyNoAds(PurchaseCallback finishedCallback) override { finishedCallback(product, PurchaseResult::SUCCESS); }
    // Runs the callback inside the call, so a test can read the result right afterwards without
    // stepping frames. No coins are taken on success; the balance changes only when a test sets
    // it.
    void BuyProduct(const ProductPtr& p, PurchaseCallback finishedCallback) override {
        finishedCallback(p, CanAffordProduct(p) ? PurchaseResult::SUCCESS : PurchaseResult::CANNOT_AFFORD);
    }
    // One answer for both faces.
    bool GetSubscribed() override { return RecordingMarket::GetSubscribed(); }
    std::shared_ptr<Product> product = std::make_shared<Product>();
};

class MarketAccessTest : public TestSupport::ServiceTest {};

TEST_F(MarketAccessTest, WithoutAStoreNothingIsFoundBoughtOrCalledBack) {
    const auto stray = std::make_shared<Product>();
    TestSupport::RecordingMarket plainStore;
    // Round 0 runs before this test has registered a store, round 1 after. The registration stays
    // in place, so the case without any store has to come first.
    for (int registered = 0; registered < 2; ++registered) {
        if (registered) {
            // A store without a product face counts as none for these operations.
            SVCore::Kestrun::InitialiseMarketKestrun(&plainStore);
        }
        int callbacks = 0;
        EXPECT_EQ(MarketAccess::GetMarketProducts(), nullptr);
        EXPECT_FALSE(MarketAccess::CanAffordProduct(stray));
        EXPECT_FALSE(MarketAccess::HasPurchasedProduct(stray));
        EXPECT_EQ(MarketAccess::GetProductWithClientID("no_ads"), nullptr);
        EXPECT_EQ(MarketAccess::GetProductWithCode("NOADS"), nullptr);
        MarketAccess::BuyNoAds([&](IMarketProducts::ProductPtr, PurchaseResult) { ++callbacks; });
        MarketAccess::BuyProduct(stray, [&](IMarketProducts::ProductPtr, PurchaseResult) { ++callbacks; });
        EXPECT_EQ(callbacks, 0);
    }
}

TEST_F(MarketAccessTest, ProductOperationsReachTheRegisteredStore) {
    FakeStore store;
    SVCore::Kestrun::InitialiseMarketKestrun(&store);
    store.balance = 60;
    const auto noAds = MarketAccess::GetProductWithClientID("no_ads");
    ASSERT_EQ(noAds, store.product);
    EXPECT_EQ(MarketAccess::GetProductWithCode("NOADS"), store.product);
    EXPECT_EQ(MarketAccess::GetProductWithCode("OTHER"), nullptr);
    EXPECT_TRUE(MarketAccess::CanAffordProduct(noAds));
    EXPECT_FALSE(MarketAccess::HasPurchasedProduct(noAds));
    std::vector<PurchaseResult> results;
    MarketAccess::BuyProduct(noAds, [&](IMarketProducts::ProductPtr p, PurchaseResult r) {
        EXPECT_EQ(p, noAds);
        results.push_back(r);
    });
    // 60 coins covered the price of 50 in the first purchase; 10 do not, so the same call now has
    // to report CANNOT_AFFORD through its callback.
    store.balance = 10;
    MarketAccess::BuyProduct(noAds, [&](IMarketProducts::ProductPtr, PurchaseResult r) { results.push_back(r); });
    MarketAccess::BuyNoAds([&](IMarketProducts::ProductPtr, PurchaseResult r) { results.push_back(r); });
    // The results stand in the order of the three calls, since each callback has run before its
    // call returned.
    EXPECT_EQ(results,
              (std::vector<PurchaseResult>{PurchaseResult::SUCCESS, PurchaseResult::CANNOT_AFFORD, PurchaseResult::SUCCESS}));
    // The operations without products stay on the core access, on the same store.
    EXPECT_EQ(SVCore::Kestrun::Market()->GetBalanceForCurrency("coins"), 10);
}

}  // namespace
