#pragma once
// The store's currency codes.

namespace SVMarket {

class Currencies {
public:
    // The soft currency.
    static constexpr const char* CURRENCY_COINS = "coin";
};

}  // namespace SVMarket
