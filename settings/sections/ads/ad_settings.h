#pragma once
// Timing rules of interstitial, rewarded and banner advertisements; the document holds it as
// "adSettings" and "adSettingsAndroid" (GameSettings::GetAdSettings picks). Durations in ms.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class InterstitialLocation;
class RewardAdBlockerSettings;

class AdSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Least time between two interstitials at any locations (times the consent section's no-consent
    // multiplier when consent was refused).
    int64_t interstitialGlobalCoolDown = 0;
    // Least time after a rewarded advertisement before an interstitial.
    int64_t rewardAdInterstitialCooldown = 0;
    // First boot only: no interstitial until this much real time has passed since start-up.
    int64_t firstTimeInterstitialStartDelay = 0;
    // Every boot: no interstitial until this much real time has passed since start-up.
    int64_t interstitialStartDelay = 0;
    // Period of the banner timer after a banner was shown; 0 or less: no timer.
    int64_t bannerCountUpTime = 0;
    // Banners of the regular size (not read).
    bool regularBannersEnabled = true;
    // Banners of the rectangular size (not read).
    bool rectangularBannersEnabled = false;
    // Where interstitials may show; an unlisted location (or no list) shows none; the first element
    // of a name wins.
    std::optional<std::vector<std::shared_ptr<InterstitialLocation>>> interstitialLocationSettings;
    // The pop-up covering the screen while a rewarded advertisement is awaited.
    std::shared_ptr<RewardAdBlockerSettings> rewardAdBlockerSettings;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
