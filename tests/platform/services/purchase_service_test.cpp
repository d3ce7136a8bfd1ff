// The platform purchase service's stand-in: answers come from Update only,
// after their scripted delay; completions stay unconfirmed (and on disk) until
// confirmed, and come back at the next Initialise; the state file is written
// atomically, read back after a reset, and set aside when it does not read.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/reset_hooks.h"
#include "platform/services/purchase_service.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::PurchaseService;
using ::testing::ElementsAre;

// Turns each callback into one line of text in `heard`, so a test can compare kind, arguments and
// order of the answers with a single ElementsAre.
class Listener : public PurchaseService::IListener {
public:
    void OnProductsListed(const std::vector<PurchaseService::ListedProduct>& products) override {
        // A batch gives one entry per product, so one callback can add several lines; a product
        // that is not available would read "listed coins (unavailable)".
        for (const auto& p : products) heard.push_back("listed " + p.productId + (p.available ? "" : " (unavailable)"));
    }
    void OnPurchaseCompleted(const std::string& productId, const std::string& transactionId) override {
        heard.push_back("completed " + productId + " " + transactionId);
    }
    void OnPurchaseFailed(const std::string& productId, const std::string& reason) override {
        heard.push_back("failed " + productId + " " + reason);
    }
    void OnPurchaseRefunded(const std::string& productId, const std::string& transactionId) override {
        heard.push_back("refunded " + productId + " " + transactionId);
    }
    std::vector<std::string> heard;
};

class PurchaseServiceTest : public ::testing::Test {
protected:
    // The root points at the temporary directory before the reset, so whatever touches the state
    // file afterwards stays inside this test. The clock source and listener go in after the reset,
    // as in NextRun, so the reset cannot undo them.
    void SetUp() override {
        Platform::DataRoot::SetRoot(m_dir.Path());
        Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
        Platform::Clock::SetNowSource([this] { return m_now; });
        PurchaseService::SetListener(&m_listener);
    }
    // The service was given a pointer to m_listener and the clock a lambda that captures this, so
    // the reset has to run here, while the fixture still exists.
    void TearDown() override {
        Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
        Platform::DataRoot::Reset();
    }
    // The next run of the game: the stand-in forgets its script and calls, the file stays.
    void NextRun() {
        Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
        Platform::Clock::SetNowSource([this] { return m_now; });
        // Emptied so that the next assertions see the callbacks of the new run only. m_now is left
        // alone: time goes on between runs.
        m_listener.heard.clear();
        PurchaseService::SetListener(&m_listener);
    }
    // One product in the first list, one in the second and none in the third, which the call
    // record shows as "Initialise 1 1 0".
    static void Start() { PurchaseService::Initialise({"no_ads"}, {"coins"}, {}); }
    // Milliseconds, moved by the tests alone, so a scripted delay can be hit exactly.
    int64_t m_now = 1'000'000;
    Listener m_listener;
    // Lives as long as the fixture, which is what lets the state file outlast NextRun.
    TestSupport::TempDir m_dir{"heist-purchases"};
};

// With the clock at 1'000'000 and a delay of 100 the listing is due at 1'000'100: the first Update
// stays silent, the second answers. An unlisted product is left out of the listing and fails when
// bought.
TEST_F(PurchaseServiceTest, AnswersArriveFromUpdateAfterTheirDelay) {
    PurchaseService::SetListingDelayMillis(100);
    PurchaseService::SetUnlisted("coins");
    Start();
    PurchaseService::Update();
    EXPECT_TRUE(m_listener.heard.empty());
    m_now += 100;
    // Exactly 100 ms have passed, so a delay counts as over when the clock reaches it, not only
    // once it is past.
    PurchaseService::Update();
    EXPECT_THAT(m_listener.heard, ElementsAre("listed no_ads"));
    PurchaseService::Purchase("coins");
    PurchaseService::Purchase("no_ads");
    // Still the one listing entry: Purchase itself calls no listener, even for a product that is
    // bound to fail.
    EXPECT_EQ(m_listener.heard.size(), 1u);
    PurchaseService::Update();
    // The clock has not moved since the listing, as no delay was set for purchases. The failed
    // purchase of coins uses up no transaction number, so no_ads gets T1.
    EXPECT_THAT(m_listener.heard, ElementsAre("listed no_ads", "failed coins ProductUnavailable", "completed no_ads T1"));
    EXPECT_THAT(PurchaseService::Calls(), ElementsAre("Initialise 1 1 0", "Purchase coins", "Purchase no_ads"));
}

TEST_F(PurchaseServiceTest, DialogAnswersAndAnotherProduct) {
    Start();
    // The answer is fixed when Purchase is called, not when Update delivers it: both purchases are
    // answered by the same Update, yet the first is declined and the second approved.
    PurchaseService::SetDialogAnswer(PurchaseService::DialogAnswer::Decline);
    PurchaseService::Purchase("no_ads");
    PurchaseService::SetDialogAnswer(PurchaseService::DialogAnswer::Approve);
    // The completion then names another product than the one bought, so a listener has to go by
    // the id it is handed.
    PurchaseService::SetNextCompletionProduct("coins");
    PurchaseService::Purchase("no_ads");
    PurchaseService::Update();
    EXPECT_THAT(m_listener.heard, ElementsAre("listed no_ads", "listed coins", "failed no_ads UserCancelled",
                                              "completed coins T1"));
    EXPECT_EQ(PurchaseService::ParseDialogAnswer("defer"), PurchaseService::DialogAnswer::Defer);
    EXPECT_EQ(PurchaseService::ParseDialogAnswer("maybe"), std::nullopt);
}

// T1 is delivered in the second run only and then confirmed. T2 is delivered in the second and
// again in the third, as nobody confirms it, which gives the delivery counts 1 and 2 at the end.
TEST_F(PurchaseServiceTest, UnconfirmedCompletionsAndDeferredPurchasesComeAtTheNextInitialise) {
    Start();
    PurchaseService::Purchase("no_ads");                                    // T1: never heard
    PurchaseService::SetDialogAnswer(PurchaseService::DialogAnswer::Defer);
    PurchaseService::Purchase("coins");                                     // T2: deferred
    NextRun();
    Start();
    PurchaseService::Update();
    EXPECT_THAT(m_listener.heard,
                ElementsAre("listed no_ads", "listed coins", "completed no_ads T1", "completed coins T2"));
    PurchaseService::ConfirmTransaction("T1");
    // No Update runs between the confirmation and the new run, so the confirmation must already be
    // on disk by itself.
    NextRun();
    Start();
    PurchaseService::Update();
    EXPECT_THAT(m_listener.heard, ElementsAre("listed no_ads", "listed coins", "completed coins T2"));
    const auto t = PurchaseService::Transactions();
    // Confirmed transactions stay in the list, in order of their numbers; only their delivery
    // stops.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].state, PurchaseService::TransactionState::Confirmed);
    EXPECT_EQ(t[0].deliveries, 1);
    EXPECT_EQ(t[0].confirmations, 1);
    EXPECT_EQ(t[1].deliveries, 2);
}

TEST_F(PurchaseServiceTest, ARefundOfANonConsumableIsReportedOnce) {
    Start();
    PurchaseService::Purchase("no_ads");
    PurchaseService::Update();
    PurchaseService::ConfirmTransaction("T1");
    // An id that was never handed out is refused.
    EXPECT_FALSE(PurchaseService::Refund("T9"));
    ASSERT_TRUE(PurchaseService::Refund("T1"));
    // The first run hears the refund, ahead of the listing. The second must not, so the fact that
    // it was reported has to survive NextRun as well.
    for (int run = 0; run < 2; ++run) {
        NextRun();
        Start();
        PurchaseService::Update();
        if (run == 0)
            EXPECT_THAT(m_listener.heard, ElementsAre("refunded no_ads T1", "listed no_ads", "listed coins"));
        else
            EXPECT_THAT(m_listener.heard, ElementsAre("listed no_ads", "listed coins"));
    }
}

TEST_F(PurchaseServiceTest, StateFileRoundTripsAndADamagedOneIsSetAside) {
    Start();
    PurchaseService::Purchase("no_ads");
    // No Update has run yet: Purchase alone has to put the transaction on disk.
    const auto text = Platform::FileSystem::ReadTextFile(PurchaseService::StatePath());
    ASSERT_TRUE(text);
    auto parsed = PurchaseService::ParseState(*text);
    ASSERT_TRUE(parsed);
    // Formatting what was parsed gives back the same bytes, so nothing in the file is dropped or
    // reordered. T1 is taken, hence the next number 2.
    EXPECT_EQ(PurchaseService::FormatState(*parsed), *text);
    EXPECT_EQ(parsed->nextTransaction, 2);

    // In order: nothing at all, a header without its newline, another header number, a next number
    // of 0, an unknown state word, the same transaction id twice, and an unknown escape.
    for (const char* bad : {"", "purchase-service 1", "purchase-service 2\n", "purchase-service 1\nnext\t0\n",
                            "purchase-service 1\ntransaction\tT1\tx\tbought\t0\t0\t0\n",
                            "purchase-service 1\ntransaction\tT1\tx\tpending\t0\t0\t0\ntransaction\tT1\tx\tpending\t0\t0\t0\n",
                            "purchase-service 1\nnon-consumable\tbad\\q\n"})
        EXPECT_FALSE(PurchaseService::ParseState(bad)) << bad;

    // NextRun makes the service forget what it holds in memory, so Transactions has to go back to
    // the garbage on disk. It answers with an empty list and keeps the bytes under ".damaged".
    ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(PurchaseService::StatePath(), std::string_view("garbage")));
    NextRun();
    EXPECT_TRUE(PurchaseService::Transactions().empty());
    EXPECT_TRUE(Platform::FileSystem::Exists(PurchaseService::StatePath() + ".damaged"));
}

}  // namespace
