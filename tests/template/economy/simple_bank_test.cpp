// The soft-currency bank and the further resources on the real save data and
// key-value store: adding, purchases, refused costs, the floor at 0 and the
// ceiling at the 64-bit maximum, records, and values kept across a restart.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/key_value_store.h"
#include "template/behaviours/key_value_store_extension.h"
#include "template/economy/resources_manager.h"
#include "template/economy/simple_bank.h"
#include "tests/support/json_member_of.h"
#include "tests/template/template_service_test.h"

namespace {

using TestSupport::MemberOf;
// The ceiling of a balance, and the largest text that the store's long reader still accepts.
constexpr int64_t LONG_MAX_VALUE = std::numeric_limits<int64_t>::max();

// Runs SimpleBank on the service fixture and keeps every balance the bank announces in m_raised.
// Tests reach the bank through Bank(), because that call also attaches the listener.
class SimpleBankTest : public TemplateTest::TemplateServiceTest {
protected:
    // Subscribes on the first call only, so repeated calls do not store each balance twice. The
    // subscription comes before the caller's first change, so that change is caught too.
    SimpleBank* Bank() {
        SimpleBank* bank = SimpleBank::Instance();
        if (!m_listening) {
            SimpleBank::MoneyValueChanged.Subscribe([this](int64_t balance) { m_raised.push_back(balance); });
            m_listening = true;
        }
        return bank;
    }
    std::vector<int64_t> m_raised;
    bool m_listening = false;
};

TEST_F(SimpleBankTest, AddingRecordsOnlyPositiveAmountsWithAContext) {
    struct Step {
        int64_t amount;
        std::optional<std::string> context;
        int64_t balance;
        bool recorded;
    };
    // Only the first step meets both conditions for a record. The second has a context but amount
    // 0, the third is positive but has no context, and the fourth is negative. The balance still
    // follows each one: 100, 100, 150, 120.
    const std::vector<Step> steps = {
        {100, "none", 100, true},
        {0, "offline_earnings", 100, false},
        {50, std::nullopt, 150, false},
        {-30, "none", 120, false},
    };
    SimpleBank* bank = Bank();
    std::size_t records = 0;
    for (const Step& s : steps) {
        bank->AddMoney(s.amount, s.context);
        EXPECT_EQ(bank->Money(), s.balance) << s.amount;
        EXPECT_EQ(m_raised.back(), s.balance) << s.amount;
        // The default of -1 can't equal a balance in the table, so a missing key fails here
        // instead of passing as 0.
        EXPECT_EQ(Stelvo::GetLong(SimpleBank::MONEY_KEY, -1), s.balance) << s.amount;
        if (s.recorded) ++records;
        // Comparing the running total after each step catches both a missing record and an extra
        // one.
        EXPECT_EQ(m_records.SentNamed("currency_transaction").size(), records) << s.amount;
    }
    const auto first = m_records.SentNamed("currency_transaction")[0];
    EXPECT_EQ(MemberOf(first.data, "game_currency_type").AsString(), "soft_currency");
    EXPECT_EQ(MemberOf(first.data, "game_currency_context").AsString(), "none");
}

TEST_F(SimpleBankTest, PurchasesCoverTheCostOrChangeNothing) {
    SimpleBank* bank = Bank();
    bank->AddMoney(100, "none");
    // Taken after the first add, so the refused purchase can be shown to announce nothing.
    const std::size_t raisedBefore = m_raised.size();
    EXPECT_FALSE(bank->CanAfford(101));
    EXPECT_FALSE(bank->Purchase(101));
    EXPECT_EQ(bank->Money(), 100);
    EXPECT_EQ(m_raised.size(), raisedBefore);
    EXPECT_TRUE(bank->CanAfford(100));
    // A cost equal to the balance is accepted, while 101 against 100 was refused above.
    EXPECT_TRUE(bank->Purchase(100));  // the whole balance
    EXPECT_EQ(bank->Money(), 0);
    EXPECT_EQ(m_raised.back(), 0);
    const auto purchase = m_records.SentNamed("currency_transaction").back();
    // A purchase is recorded as a negative adjustment, the cost with its sign turned. Its context
    // comes from the bank, as Purchase takes only the cost.
    EXPECT_EQ(MemberOf(purchase.data, "game_currency_adjustment").AsLong(), -100);
    EXPECT_EQ(MemberOf(purchase.data, "game_currency_context").AsString(), "purchase");
}

// Ruling: the balance never goes below 0 and never wraps.
TEST_F(SimpleBankTest, TheBalanceStaysBetweenZeroAndTheMaximum) {
    SimpleBank* bank = Bank();
    bank->AddMoney(40, "none");
    // 40 - 100 would be -60, and the balance stops at 0 instead.
    bank->AddMoney(-100, "none");
    EXPECT_EQ(bank->Money(), 0);
    // The lowest 64-bit value has no positive counterpart, so code that negates the amount before
    // comparing would overflow here.
    bank->AddMoney(std::numeric_limits<int64_t>::min(), "none");
    EXPECT_EQ(bank->Money(), 0);
    bank->AddMoney(LONG_MAX_VALUE - 1, "none");
    // The sum would pass the maximum by 9. It has to be held at the maximum, since signed overflow
    // is undefined in C++.
    bank->AddMoney(10, "none");
    EXPECT_EQ(bank->Money(), LONG_MAX_VALUE);
    // Setting the balance directly obeys the same floor as adding.
    bank->OverrideMoney(-5);
    EXPECT_EQ(bank->Money(), 0);
}

// Ruling: a negative cost never adds money.
TEST_F(SimpleBankTest, ANegativeCostIsRefused) {
    SimpleBank* bank = Bank();
    bank->AddMoney(10, "none");
    // Counts every record, not only currency transactions, so a refused cost must send nothing at
    // all.
    const std::size_t records = m_records.sent.size();
    // A plain test of balance against cost would accept -5, and subtracting it would turn 10 into
    // 15, so the sign needs a check of its own.
    EXPECT_FALSE(bank->CanAfford(-5));
    EXPECT_FALSE(bank->Purchase(-5));
    EXPECT_EQ(bank->Money(), 10);
    EXPECT_EQ(m_records.sent.size(), records);
}

TEST_F(SimpleBankTest, TheBalanceIsKeptAcrossARestart) {
    Bank()->AddMoney(1234, "none");
    SaveAndRestart();
    // Clearing the flag makes the next Bank() call subscribe again after the restart.
    m_listening = false;
    EXPECT_EQ(Bank()->Money(), 1234);
}

class ResourcesManagerTest : public TemplateTest::TemplateServiceTest {};

TEST_F(ResourcesManagerTest, ResourcesAreSavedStraightInTheStore) {
    ResourcesManager* resources = ResourcesManager::Instance();
    std::vector<std::string> raised;
    // Each change is kept as "id=value", so one list can check the order, the resource and the new
    // amount together.
    ResourcesManager::ResourceValueChanged.Subscribe(
        [&raised](const std::string& id, int64_t value) { raised.push_back(id + "=" + std::to_string(value)); });
    resources->RegisterResource("gems");
    resources->Add("gems", 30);
    EXPECT_TRUE(resources->Purchase("gems", 12));
    EXPECT_EQ(resources->GetResource("gems"), 18);
    EXPECT_FALSE(resources->CanAfford("gems", 19));
    // The amount is already in the store as decimal text under the prefixed id, before any flush
    // or save.
    EXPECT_EQ(Platform::KeyValueStore::Default().GetString("Resource_gems"), "18");
    EXPECT_FALSE(resources->Purchase("gems", -1));
    resources->Add("gems", -100);
    EXPECT_EQ(resources->GetResource("gems"), 0);
    resources->OverrideValue("gems", 7);
    // Registering announces the starting 0. The refused cost of -1 and the CanAfford query add no
    // entry, and taking 100 from 18 is announced as the floored 0.
    EXPECT_EQ(raised, (std::vector<std::string>{"gems=0", "gems=30", "gems=18", "gems=0", "gems=7"}));

    // The flush comes before the restart so that the last value, 7, is written out for the next
    // run.
    Platform::KeyValueStore::Default().Flush();
    Restart();
    Boot();
    // The resource has to be registered again after the restart, because an unregistered one
    // answers 0 whatever the store holds.
    ResourcesManager::Instance()->RegisterResource("gems");
    EXPECT_EQ(ResourcesManager::Instance()->GetResource("gems"), 7);
}

// Bad input: an unknown resource answers 0 and changing it does nothing.
TEST_F(ResourcesManagerTest, AnUnknownResourceAnswersZeroAndStaysUnchanged) {
    ResourcesManager* resources = ResourcesManager::Instance();
    int raised = 0;
    ResourcesManager::ResourceValueChanged.Subscribe([&raised](const std::string&, int64_t) { ++raised; });
    resources->Add("ghost", 5);
    resources->OverrideValue("ghost", 5);
    // Cost 0 would pass a comparison with the answered amount of 0, so this shows that the refusal
    // comes from the resource being unknown.
    EXPECT_FALSE(resources->Purchase("ghost", 0));
    EXPECT_FALSE(resources->CanAfford("ghost", 0));
    EXPECT_EQ(resources->GetResource("ghost"), 0);
    EXPECT_EQ(raised, 0);
    // The ignored changes must not leave a key behind either.
    EXPECT_FALSE(Platform::KeyValueStore::Default().HasKey("Resource_ghost"));
}

TEST_F(ResourcesManagerTest, LongAndBoolTextsInTheStore) {
    auto& store = Platform::KeyValueStore::Default();
    struct Case {
        const char* text;
        int64_t expected;
    };
    // Empty text counts as no value and gives the default. Text that is not wholly a 64-bit
    // integer gives 0, not the default: trailing letters, a fraction, a leading space, or one
    // above the maximum.
    const std::vector<Case> cases = {
        {"", 42},  // empty: the default
        {"123", 123},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", LONG_MAX_VALUE},
        {"9223372036854775808", 0},  // outside the 64-bit range
        {"12abc", 0},
        {"1.5", 0},
        {" 1", 0},
    };
    for (const Case& c : cases) {
        store.SetString("k", c.text);
        // A default of 42 keeps the two outcomes apart, as a default of 0 would look the same as a
        // failed parse.
        EXPECT_EQ(KeyValueStoreExtension::GetLong("k", 42), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(KeyValueStoreExtension::GetLong("missing", 42), 42);
    KeyValueStoreExtension::SetLong("k", -77);
    EXPECT_EQ(store.GetString("k"), "-77");

    KeyValueStoreExtension::SetBool("b", true);
    EXPECT_EQ(store.GetInt("b"), 1);
    EXPECT_TRUE(KeyValueStoreExtension::GetBool("b"));
    // Only a stored 1 reads as true. A stored 2 is false even with a default of true, because the
    // default applies only when the key is absent.
    store.SetInt("b", 2);
    EXPECT_FALSE(KeyValueStoreExtension::GetBool("b", true));
    EXPECT_TRUE(KeyValueStoreExtension::GetBool("none", true));
    EXPECT_FALSE(KeyValueStoreExtension::GetBool("none"));
}

}  // namespace
