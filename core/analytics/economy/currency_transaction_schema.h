#pragma once
// CurrencyTransactionSchema: the closed record "currency_transaction" of one
// change of a currency balance: which currency ("game_currency_type":
// "hard_currency", "soft_currency", or "soft_currency_" and the code of a
// named soft currency), the signed amount, the balance after it and why.

#include <cstdint>
#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class CurrencyTransactionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "currency_transaction";

    enum class CurrencyType : int32_t { SOFT = 0, HARD = 1 };
    // The "game_currency_type" text of a currency.
    static std::string CurrencyTypeText(CurrencyType currencyType, const std::string& currencyCode);

    CurrencyTransactionSchema(CurrencyType currencyType, const std::string& currencyCode, int64_t currencyValue,
                              int64_t newBalance, const std::string& description);
};

}  // namespace SVAnalytics
