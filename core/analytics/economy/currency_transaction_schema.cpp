/*
 * Builds a currency record in one constructor call, with the currency's kind and code merged into
 * a single text by CurrencyTypeText.
 */
#include "core/analytics/economy/currency_transaction_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

std::string CurrencyTransactionSchema::CurrencyTypeText(CurrencyType currencyType, const std::string& currencyCode) {
    // The code is ignored for hard currency: HARD with "gems" gives "hard_currency", while SOFT
    // with "gems" gives "soft_currency_gems".
    if (currencyType == CurrencyType::HARD) return "hard_currency";
    return currencyCode.empty() ? "soft_currency" : "soft_currency_" + currencyCode;
}

CurrencyTransactionSchema::CurrencyTransactionSchema(CurrencyType currencyType, const std::string& currencyCode,
                                                     int64_t currencyValue, int64_t newBalance,
                                                     const std::string& description)
    : ClosedSchema(EVENT_NAME) {
    SetTyped<Keys::GameCurrencyType>(CurrencyTypeText(currencyType, currencyCode));
    // Amount and balance are stored as passed; nothing checks that they agree.
    SetTyped<Keys::GameCurrencyAdjustment>(currencyValue);
    SetTyped<Keys::GameCurrencyBalance>(newBalance);
    SetTyped<Keys::GameCurrencyContext>(description);
}

}  // namespace SVAnalytics
