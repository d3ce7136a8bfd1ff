#pragma once
// Shows its object when the remove-ads state differs from m_noAdsWillTurnOff (true: shown until
// remove-ads is bought; false: shown only once it is bought).

#include "store/no_ads/no_ads_state_control.h"

namespace SVMarket {

class PurchasedNoAdsControlsActive : public NoAdsStateControl {
public:
    void SetNoAdsWillTurnOff(bool value) { m_noAdsWillTurnOff = value; }

    // Registers "SVMarket.PurchasedNoAdsControlsActive" with the field "noAdsWillTurnOff".
    static void RegisterComponentType();

protected:
    bool ShownWhen(bool bought) const override { return bought != m_noAdsWillTurnOff; }

private:
    bool m_noAdsWillTurnOff = false;
};

}  // namespace SVMarket
