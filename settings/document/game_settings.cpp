/*
 * Builds the root settings document, ties its fields to their JSON keys and answers the few
 * questions that need more than one field. AddMappings is the entry point for the keys: it runs
 * the base document's mappings, then its own, then ProjectAddMappings. The advertising getters
 * choose between the Android and the generic section, and GetInterstitialGlobalCoolDown relies on
 * GetAdSettings for that choice.
 */
#include "settings/document/game_settings.h"

#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "settings/settings_sections.h"

namespace SVGameSettings::GameSettings {

// Only these two sections exist from the start, so code holding a freshly built document can read
// them without waiting for any data; the other section pointers start null.
GameSettings::GameSettings()
    : ratingsSettings(std::make_shared<RatingsSettings>()), gdpr(std::make_shared<GDPR>()) {}

// The gameID tested is this object's own, so the call is made on the candidate, with the cached
// document as the argument. A wrong gameID rejects it before the base class compares the two.
bool GameSettings::IsNewer(const ServerObjectBase* serverObjectBase) const {
    if (gameID != GAME_ID) return false;
    return ServerObjectDocument::IsNewer(serverObjectBase);
}

// A field takes part in reading and storing by key only through its line here or in
// ProjectAddMappings, so a new section needs one as well. The key strings are the data format:
// changing one cuts the field off from documents already written with the old key.
void GameSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("gameID", &GameSettings::gameID);
    table.AddMapping("abGroup", &GameSettings::abGroup);
    table.AddMapping("webImageSettings", &GameSettings::webImageSettings);
    table.AddMapping("pushNotificationInfos", &GameSettings::pushNotificationInfos);
    table.AddMapping("pushNotificationSettings", &GameSettings::pushNotificationSettings);
    table.AddMapping("links", &GameSettings::links);
    table.AddMapping("forceConnectionSettings", &GameSettings::forceConnectionSettings);
    table.AddMapping("forceConnectionSettingsAndroid", &GameSettings::forceConnectionSettingsAndroid);
    table.AddMapping("crossPromotionGlobalSettings", &GameSettings::crossPromotionSettings);
    table.AddMapping("ratingsSettings", &GameSettings::ratingsSettings);
    table.AddMapping("mutationHistorySettings", &GameSettings::mutationHistorySettings);
    table.AddMapping("subscriptionSettings", &GameSettings::subscriptionSettings);
    table.AddMapping("analyticsSampling", &GameSettings::analitycsSamplingSettings);
    table.AddMapping("firehoseSettings", &GameSettings::firehoseSettings);
    table.AddMapping("gdpr", &GameSettings::gdpr);
    table.AddMapping("adSettings", &GameSettings::adSettings);
    table.AddMapping("adSettingsAndroid", &GameSettings::adSettingsAndroid);
    table.AddMapping("adPlacementProviderWaterfall", &GameSettings::adPlacementProviderWaterfall);
    table.AddMapping("adPlacementProviderWaterfallAndroid", &GameSettings::adPlacementProviderWaterfallAndroid);
    table.AddMapping("marketSettings", &GameSettings::marketSettings);
    table.AddMapping("pellorSettings", &GameSettings::pellorSettings);
    ProjectAddMappings(table);
}

void GameSettings::ProjectAddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("gameplaySettings", &GameSettings::gameplaySettings);
    table.AddMapping("upgrades", &GameSettings::upgrades);
    table.AddMapping("offlineEarningsVideoRewardButton", &GameSettings::offlineEarningsVideoRewardButton);
    table.AddMapping("levelCompleteVideoRewardButton", &GameSettings::levelCompleteVideoRewardButton);
    table.AddMapping("playerSettings", &GameSettings::playerSettings);
    table.AddMapping("dynamicDifficultySettings", &GameSettings::dynamicDifficultySettings);
    table.AddMapping("taserSettings", &GameSettings::taserSettings);
    table.AddMapping("earningSettings", &GameSettings::earningSettings);
    table.AddMapping("projectPushNotificationSettings", &GameSettings::projectPushNotificationSettings);
}

// The choice is for the whole section; the two are never merged field by field. The returned
// pointer shares ownership, so the section stays valid even after the document is released.
std::shared_ptr<AdSettings> GameSettings::GetAdSettings() const {
    return adSettingsAndroid ? adSettingsAndroid : adSettings;
}

// If the Android section holds 0 and the generic one 30000, the result is 0: a present Android
// section wins whatever its values.
int64_t GameSettings::GetInterstitialGlobalCoolDown() const {
    const std::shared_ptr<AdSettings> section = GetAdSettings();
    return section ? section->interstitialGlobalCoolDown : 0;
}

// Has to run before the factory is asked for an object of this type.
void GameSettings::RegisterType() { SVServer::Server::ServerObjectFactory::RegisterType<GameSettings>(TYPE_ID); }

}  // namespace SVGameSettings::GameSettings
