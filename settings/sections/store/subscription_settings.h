#pragma once
// The subscription upsell (root key "subscriptionSettings").

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class SubscriptionSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Client id of the weekly product, whose price the pop-up shows.
    SVServer::Requests::RecordText subscriptionProductClientIDWeekly;
    // Client id of the monthly product.
    SVServer::Requests::RecordText subscriptionProductClientIDMonthly;
    // The upsell on the other mobile platform; not read on Android.
    bool subscriptionEnabledIOS = false;
    // The upsell is on (with the store's own client switch).
    bool subscriptionEnabledAndroid = false;
    // Boots before the boot pop-up first shows.
    int32_t firstShowAfterXBoots = 0;
    // Games in this boot before the games pop-up first shows.
    int32_t firstShowAfterXGames = 0;
    // Boots since the boot pop-up last showed before it shows again.
    int32_t loopShowAfterXBoots = 0;
    // Games since the games pop-up last showed before it shows again.
    int32_t loopShowAfterXGames = 0;
    // Address the pop-up's privacy-and-terms link opens (checked by the opener).
    SVServer::Requests::RecordText privacyAndTermsLink;
    // Free-trial length shown as the first placeholder of "SubscriptionPopup.SmallButtonText".
    int32_t trialPeriodLength = 0;
    // Client id of the inventory item that a running subscription grants; none: no subscription is held.
    SVServer::Requests::RecordText subscriptionInventoryItemClientID;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
