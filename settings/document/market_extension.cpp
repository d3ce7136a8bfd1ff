/*
 * Reads the Android subscription switch through a pointer that may be null.
 */
#include "settings/document/market_extension.h"

#include "settings/sections/store/subscription_settings.h"

namespace SVGameSettings::GameSettings {

bool MarketExtension::GetSubscriptionEnabled(const SubscriptionSettings* obj) {
    return obj && obj->subscriptionEnabledAndroid;
}

}  // namespace SVGameSettings::GameSettings
