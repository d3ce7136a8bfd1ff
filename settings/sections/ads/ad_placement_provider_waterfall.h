#pragma once
// Which ad providers serve each kind of advertisement, by provider name in order of preference;
// held as "adPlacementProviderWaterfall" and "adPlacementProviderWaterfallAndroid". An absent or
// empty list leaves that kind without a provider.

#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class AdPlacementProviderWaterfall : public SVServer::Requests::ServerObjectBase {
public:
    // Providers of interstitials.
    std::optional<std::vector<std::string>> interstitial;
    // Providers of playable advertisements.
    std::optional<std::vector<std::string>> playable;
    // Providers of rewarded advertisements.
    std::optional<std::vector<std::string>> reward;
    // Providers of banners.
    std::optional<std::vector<std::string>> banner;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
