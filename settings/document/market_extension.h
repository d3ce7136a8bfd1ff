#pragma once
// The store's platform-variant reading of the subscription section: the
// Android switch of the upsell. It fetches nothing, it only picks the value.

namespace SVGameSettings::GameSettings {

class SubscriptionSettings;

class MarketExtension {
public:
    // `obj`'s subscriptionEnabledAndroid; false without a section (the upsell stays off).
    static bool GetSubscriptionEnabled(const SubscriptionSettings* obj);
};

}  // namespace SVGameSettings::GameSettings
