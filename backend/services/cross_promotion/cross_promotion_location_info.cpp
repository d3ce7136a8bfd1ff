/*
 * Ties the JSON keys of a cross-promotion location record to its fields, after the base document
 * has added its own mappings.
 */
#include "backend/services/cross_promotion/cross_promotion_location_info.h"

namespace SVServer::Requests {

void CrossPromotionLocationInfo::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("name", &CrossPromotionLocationInfo::name);
    table.AddMapping("mute", &CrossPromotionLocationInfo::mute);
    table.AddMapping("show_ads", &CrossPromotionLocationInfo::showAds);
    table.AddMapping("daily_reset", &CrossPromotionLocationInfo::dailyReset);
    // Held in an optional, so having no settings is a state apart from an empty table; the three
    // flags simply start as false.
    table.AddMapping("custom_settings", &CrossPromotionLocationInfo::customSettings);
}

}  // namespace SVServer::Requests
