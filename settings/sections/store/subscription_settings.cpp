/*
 * Maps the subscription pop-up: the products it sells, when it appears, what it displays and the
 * item that stands for a running subscription.
 */
#include "settings/sections/store/subscription_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void SubscriptionSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("subscriptionProductClientIDWeekly", &SubscriptionSettings::subscriptionProductClientIDWeekly);
    table.AddMapping("subscriptionProductClientIDMonthly", &SubscriptionSettings::subscriptionProductClientIDMonthly);
    table.AddMapping("subscriptionEnabledIOS", &SubscriptionSettings::subscriptionEnabledIOS);
    table.AddMapping("subscriptionEnabledAndroid", &SubscriptionSettings::subscriptionEnabledAndroid);
    // Boots and games are counted separately, each with a first and a loop value. With a loop of
    // 5, a boot pop-up last shown at boot 3 is due again at boot 8.
    table.AddMapping("firstShowAfterXBoots", &SubscriptionSettings::firstShowAfterXBoots);
    table.AddMapping("firstShowAfterXGames", &SubscriptionSettings::firstShowAfterXGames);
    table.AddMapping("loopShowAfterXBoots", &SubscriptionSettings::loopShowAfterXBoots);
    table.AddMapping("loopShowAfterXGames", &SubscriptionSettings::loopShowAfterXGames);
    table.AddMapping("privacyAndTermsLink", &SubscriptionSettings::privacyAndTermsLink);
    table.AddMapping("trialPeriodLength", &SubscriptionSettings::trialPeriodLength);
    // Names the granted inventory item, not a product to buy; the two product ids are mapped
    // above.
    table.AddMapping("subscriptionInventoryItemClientID", &SubscriptionSettings::subscriptionInventoryItemClientID);
}

}  // namespace SVGameSettings::GameSettings
