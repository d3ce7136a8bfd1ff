/*
 * Picks the Android variant of a section by presence alone: an Android section with default values
 * still hides the generic one. The result is null when the document holds neither, so callers
 * check it before use.
 */
#include "settings/document/game_settings_extensions.h"

#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

std::shared_ptr<ForceConnectionSettings> GameSettingsExtensions::GetForceConnectionSettings(const GameSettings& obj) {
    return obj.forceConnectionSettingsAndroid ? obj.forceConnectionSettingsAndroid : obj.forceConnectionSettings;
}

std::shared_ptr<AdPlacementProviderWaterfall> GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(
    const GameSettings& obj) {
    return obj.adPlacementProviderWaterfallAndroid ? obj.adPlacementProviderWaterfallAndroid
                                                   : obj.adPlacementProviderWaterfall;
}

}  // namespace SVGameSettings::GameSettings
