#pragma once
// The rating prompt (root key "ratingsSettings"); every document holds one.

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class RatingsSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Native prompt on the other mobile platform; not read on Android.
    bool iosNative = true;
    // Prompt on the other mobile platform; not read on Android.
    bool iosEnabled = false;
    // The rating prompt may show.
    bool androidEnabled = false;
    // Stars from which the prompt sends the player to the store page.
    int32_t ratingReviewThreshold = 4;
    // Total games played before the prompt may show.
    int32_t showAfterXGames = 2;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
