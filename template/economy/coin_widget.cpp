/*
 * Feeds the bank's balance into the inherited rolling counter: Start shows the current balance at
 * once, and later balance events become animated targets.
 */
#include "template/economy/coin_widget.h"

#include "core/device/culture_info.h"
#include "core/text/number_format.h"
#include "settings/facade/stelvo.h"
#include "template/economy/simple_bank.h"

void CoinWidget::Start() {
    m_moneyToken = SimpleBank::MoneyValueChanged.Subscribe([this](int64_t balance) { SetValue(balance, true); });
    SimpleBank* bank = SimpleBank::Instance();
    // Without a bank the counter starts at 0 and waits for the first event.
    Jump(bank ? bank->Money() : 0);
    WriteText();
    StartRolling();
    // At speed 1 a step covers the whole gap; the floor rules out zero and negative divisors.
    if (m_valueInterpSpeed < 1) m_valueInterpSpeed = 1;
}

void CoinWidget::OnDestroy() {
    RollingCounterWidget::OnDestroy();
    if (m_moneyToken) SimpleBank::MoneyValueChanged.Unsubscribe(m_moneyToken);
    m_moneyToken = {};
}

std::string CoinWidget::TextOf(int64_t value) const {
    if (m_localised) return SVCore::Utils::NumberFormat::Format(value, Stelvo::GetLocalisedText(MONEY_FORMAT),
                                                          SVCore::CultureInfo::CurrentCulture().NumberSymbols());
    return m_currencyPrefix + std::to_string(value) + m_currencySuffix;
}
