#pragma once
// CoinWidget: the head-up coin counter, rolling toward the bank's balance.
// Localised, it writes the number with the numeric format of the localised
// text "Generic.MoneyFormat" (core/text/number_format.h); otherwise prefix,
// plain decimal digits, suffix. It hears SimpleBank::MoneyValueChanged from
// its start until it is destroyed.

#include <string>

#include "core/events/event.h"
#include "template/economy/rolling_counter_widget.h"

class CoinWidget : public RollingCounterWidget {
public:
    static constexpr const char* MONEY_FORMAT = "Generic.MoneyFormat";

    void SetCurrency(std::string prefix, std::string suffix) {
        m_currencyPrefix = std::move(prefix);
        m_currencySuffix = std::move(suffix);
    }
    void SetLocalised(bool localised) { m_localised = localised; }

protected:
    void Start() override;
    void OnDestroy() override;
    std::string TextOf(int64_t value) const override;

private:
    std::string m_currencyPrefix;
    std::string m_currencySuffix;
    bool m_localised = false;
    SVCore::Events::EventToken m_moneyToken;
};
