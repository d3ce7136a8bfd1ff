/*
 * Changes the balance in memory first, then writes it to the settings store and raises the event,
 * so listeners find Money() already up to date. Currency records go to analytics before the event.
 */
#include "template/economy/simple_bank.h"

#include <limits>

#include "core/analytics/economy/currency_transaction_schema.h"
#include "core/facade/kestrun.h"
#include "engine/log.h"
#include "settings/facade/stelvo.h"
#include "template/economy/wealth_arithmetic.h"

using SVAnalytics::CurrencyTransactionSchema;

void SimpleBank::Init() {
    m_money = Stelvo::GetLong(MONEY_KEY, 0);
    if (m_money < 0) {
        Engine::Log::Warning("Saved balance below 0 taken as 0");
        m_money = 0;
    }
    MoneyValueChanged.Raise(m_money);
}

void SimpleBank::AddMoney(int64_t money, const std::optional<std::string>& context) {
    m_money = WealthArithmetic::Add(m_money, money);
    Stelvo::SetLong(MONEY_KEY, m_money);
    // The record carries the requested amount beside the resulting balance; the two need not add
    // up when the sum was capped at the maximum.
    if (money >= 1 && context) Record(money, m_money, *context);
    MoneyValueChanged.Raise(m_money);
}

void SimpleBank::OverrideMoney(int64_t money) {
    m_money = money < 0 ? 0 : money;
    Record(money, m_money, CONTEXT_OVERRIDE);
    SaveAndRaise();
}

bool SimpleBank::Purchase(int64_t cost) {
    // Validity is tested first because a negative cost would pass the balance test and add money.
    // A cost of 0 succeeds and is recorded.
    if (!WealthArithmetic::CostIsValid(cost) || m_money < cost) return false;
    m_money -= cost;
    // Spending is recorded as a negative adjustment: 30 from 100 gives -30 with balance 70.
    Record(-cost, m_money, CONTEXT_PURCHASE);
    SaveAndRaise();
    return true;
}

bool SimpleBank::CanAfford(int64_t cost) const { return WealthArithmetic::CostIsValid(cost) && m_money >= cost; }

void SimpleBank::SaveAndRaise() {
    Stelvo::SetLong(MONEY_KEY, m_money);
    MoneyValueChanged.Raise(m_money);
}

void SimpleBank::Record(int64_t adjustment, int64_t balance, const std::string& context) {
    // Without analytics the record is dropped and the balance change still goes through.
    if (auto* analytics = SVCore::Kestrun::Analytics())
        analytics->AddEvent(
            CurrencyTransactionSchema(CurrencyTransactionSchema::CurrencyType::SOFT, "", adjustment, balance, context));
}
