#pragma once
// The packaged default settings document: a data asset holding a complete
// settings tree, the document the settings manager starts from before a
// cached or received copy arrives. Its file keeps the document in the stored
// form (every declared field under its key, or under its name where it has
// none), so it also sets the one field without a JSON key, the taser offer's
// timeBeforeNoThanks:
//     {"gameSettings": {"gameID": "vantrel", "taserSettings": {..., "timeBeforeNoThanks": 2500.0}, ...}}

#include <memory>
#include <string_view>

#include "core/json/json_value.h"
#include "settings/document/game_settings_scriptable_base.h"

namespace SVGameSettings::GameSettings {

class GameSettings;

class GameSettingsScriptable : public GameSettingsScriptableBase {
public:
    GameSettingsScriptable() = default;
    ~GameSettingsScriptable() override = default;

    // The packaged asset's resource path (assets/Settings/GameSettings.json).
    static constexpr const char* DEFAULT_PATH = "Settings/GameSettings";

    // The packaged default document.
    std::shared_ptr<GameSettings> gameSettings;

    // The asset at `path` under the packaged resources; none (and an error
    // logged) when it is missing, does not decode, or holds no document object.
    static std::shared_ptr<GameSettingsScriptable> Load(std::string_view path = DEFAULT_PATH);
    // The asset from its decoded file; none without a "gameSettings" object.
    static std::shared_ptr<GameSettingsScriptable> FromTable(const SVCore::Utils::JsonTable& asset);
};

}  // namespace SVGameSettings::GameSettings
