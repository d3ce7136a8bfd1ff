#pragma once
// Shows its object when the remove-ads state equals m_enableOnPurchase (true: shown only once
// remove-ads is bought; false: shown until it is bought).

#include "store/no_ads/no_ads_state_control.h"

namespace SVMarket {

class NoAdsController : public NoAdsStateControl {
public:
    void SetEnableOnPurchase(bool value) { m_enableOnPurchase = value; }

    // Registers "SVMarket.NoAdsController" with the field "enableOnPurchase".
    static void RegisterComponentType();

protected:
    bool ShownWhen(bool bought) const override { return bought == m_enableOnPurchase; }

private:
    bool m_enableOnPurchase = false;
};

}  // namespace SVMarket
