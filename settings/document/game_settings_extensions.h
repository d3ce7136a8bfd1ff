#pragma once
// Platform-variant getters of the settings document: the Android section when
// the document holds it, else the generic one. They fetch nothing; readers of
// these sections call them instead of reading the fields.

#include <memory>

namespace SVGameSettings::GameSettings {

class AdPlacementProviderWaterfall;
class ForceConnectionSettings;
class GameSettings;

class GameSettingsExtensions {
public:
    static std::shared_ptr<ForceConnectionSettings> GetForceConnectionSettings(const GameSettings& obj);
    static std::shared_ptr<AdPlacementProviderWaterfall> GetAdPlacementProviderWaterfallSettings(const GameSettings& obj);
};

}  // namespace SVGameSettings::GameSettings
