/*
 * Maps the rating prompt's platform switches and its two thresholds.
 */
#include "settings/sections/store/ratings_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

// The fields start with usable thresholds, 4 stars and 2 games, but androidEnabled starts false,
// so the prompt stays off until switched on.
void RatingsSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("iosNative", &RatingsSettings::iosNative);
    table.AddMapping("iosEnabled", &RatingsSettings::iosEnabled);
    table.AddMapping("androidEnabled", &RatingsSettings::androidEnabled);
    table.AddMapping("ratingReviewThreshold", &RatingsSettings::ratingReviewThreshold);
    table.AddMapping("showAfterXGames", &RatingsSettings::showAfterXGames);
}

}  // namespace SVGameSettings::GameSettings
