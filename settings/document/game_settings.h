#pragma once
// The remote settings document: one tree of records whose root holds the
// sections that tune every service module and the game. It comes in three
// forms: the packaged default (GameSettingsScriptable), the back end's answer
// to GET "games-settings" (filed as the helper object "settings" of type
// "game") and the copy in the back end's cache file (the stored form).
//
// A document is never changed once built: whoever replaces the current
// document replaces it whole, so a reader fetches it at each use and checks a
// section for presence before reading it. Every document holds a ratings and a
// consent section; in a document parsed from the back end any other section is
// absent unless the answer holds it. Readers of the advertising, waterfall and
// force-connection sections go through the Android-first getters.
//
// Three keys differ from their fields: "crossPromotionGlobalSettings"
// (crossPromotionSettings), "analyticsSampling" (analitycsSamplingSettings,
// spelled so) and, in the cross-promotion section, "imageBackupDisplayTime".
// Links and endpoints are kept as given; the code that opens or calls them
// checks them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVGameSettings::GameSettings {

class AdPlacementProviderWaterfall;
class AdSettings;
class AnalyticsSamplingSettings;
class CrossPromotionSettings;
class FirehoseSettings;
class ForceConnectionSettings;
class GDPR;
class Links;
class MarketSettings;
class MutationHistorySettings;
class PellorSettings;
class PushNotificationInfo;
class PushNotificationSettings;
class RatingsSettings;
class SubscriptionSettings;
class WebImageSettings;

class GameSettings : public SVServer::Requests::ServerObjectDocument {
public:
    // The game's own sections, declared with the root (see settings/sections/).
    class GameplaySettings;
    class PrizeBoxSettings;
    class CosmeticSettings;
    class ProgressRewardSettings;
    class PlayerSettings;
    class TaserSettings;
    class EarningSettings;
    class DynamicDifficultySettings;
    class ProjectPushNotificationSettings;
    class Upgrades;
    class UpgradeSettings;
    class VideoRewardButtonSettings;

    // The object factory's type id of the document, and its object id (the
    // object cache keeps it under this id).
    static constexpr const char* TYPE_ID = "game";
    static constexpr const char* OBJECT_ID = "settings";
    // The product the document must be made for to replace a cached one.
    static constexpr const char* GAME_ID = "vantrel";
    static constexpr const char* DEFAULT_AB_GROUP = "default";

    // ---- The game's sections ----
    std::shared_ptr<GameplaySettings> gameplaySettings;
    std::shared_ptr<Upgrades> upgrades;
    // The earnings buttons of the offline-earnings pop-up and of the level-complete screen.
    std::shared_ptr<VideoRewardButtonSettings> offlineEarningsVideoRewardButton;
    std::shared_ptr<VideoRewardButtonSettings> levelCompleteVideoRewardButton;
    std::shared_ptr<PlayerSettings> playerSettings;
    std::shared_ptr<DynamicDifficultySettings> dynamicDifficultySettings;
    std::shared_ptr<TaserSettings> taserSettings;
    std::shared_ptr<EarningSettings> earningSettings;
    std::shared_ptr<ProjectPushNotificationSettings> projectPushNotificationSettings;

    // ---- The service layer's sections ----
    // The product id the document was made for (see IsNewer); nothing else reads it.
    SVServer::Requests::RecordText gameID;
    // The client A/B group the document belongs to; nothing reads it.
    std::optional<std::string> abGroup = std::string(DEFAULT_AB_GROUP);
    std::shared_ptr<WebImageSettings> webImageSettings;
    // Local notifications scheduled when the application is paused, in order.
    std::optional<std::vector<std::shared_ptr<PushNotificationInfo>>> pushNotificationInfos;
    std::shared_ptr<PushNotificationSettings> pushNotificationSettings;
    std::shared_ptr<Links> links;
    std::shared_ptr<ForceConnectionSettings> forceConnectionSettings;
    std::shared_ptr<ForceConnectionSettings> forceConnectionSettingsAndroid;
    // JSON key "crossPromotionGlobalSettings".
    std::shared_ptr<CrossPromotionSettings> crossPromotionSettings;
    // Present in every document.
    std::shared_ptr<RatingsSettings> ratingsSettings;
    std::shared_ptr<MutationHistorySettings> mutationHistorySettings;
    std::shared_ptr<SubscriptionSettings> subscriptionSettings;
    // JSON key "analyticsSampling".
    std::shared_ptr<AnalyticsSamplingSettings> analitycsSamplingSettings;
    std::shared_ptr<FirehoseSettings> firehoseSettings;
    // Present in every document.
    std::shared_ptr<GDPR> gdpr;
    std::shared_ptr<AdSettings> adSettings;
    std::shared_ptr<AdSettings> adSettingsAndroid;
    std::shared_ptr<AdPlacementProviderWaterfall> adPlacementProviderWaterfall;
    std::shared_ptr<AdPlacementProviderWaterfall> adPlacementProviderWaterfallAndroid;
    std::shared_ptr<MarketSettings> marketSettings;
    std::shared_ptr<PellorSettings> pellorSettings;

    // A document with abGroup "default", a ratings and a consent section with
    // their defaults, and every other section absent.
    GameSettings();

    // A received document replaces the cached one only when it was made for
    // this game (gameID "vantrel") and, by the document rule, is later.
    bool IsNewer(const ServerObjectBase* serverObjectBase) const override;
    // The document keys, the service layer's keys, then ProjectAddMappings.
    void AddMappings(SVServer::Server::MappingTable& table) const override;
    // The game's nine keys.
    void ProjectAddMappings(SVServer::Server::MappingTable& table) const;

    // The Android advertising section when the document holds it, else the
    // generic one; none when it holds neither.
    std::shared_ptr<AdSettings> GetAdSettings() const;
    // interstitialGlobalCoolDown (ms, without the no-consent multiplier) of the
    // section GetAdSettings picks; 0, the value of a new section, without one.
    int64_t GetInterstitialGlobalCoolDown() const;

    // Registers the document with the object factory under TYPE_ID, which also
    // builds the mapping tables of every section class.
    static void RegisterType();
};

}  // namespace SVGameSettings::GameSettings
