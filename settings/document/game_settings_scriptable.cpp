/*
 * Turns the packaged asset's text into a settings document: Load fetches and decodes the text,
 * FromTable finds the document in it and fills a new GameSettings. Failures come back as null, and
 * only Load logs them.
 */
#include "settings/document/game_settings_scriptable.h"

#include <optional>
#include <string>

#include "backend/model/json.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

std::shared_ptr<GameSettingsScriptable> GameSettingsScriptable::Load(std::string_view path) {
    const std::optional<std::string> text = Engine::Resources::LoadText(path);
    if (!text) {
        Engine::Log::Error("Settings asset '" + std::string(path) + "' is missing");
        return nullptr;
    }
    const SVCore::Utils::JsonValue decoded = JSON::JsonDecode(*text);
    // Points into decoded, which therefore has to stay alive until FromTable has returned.
    const SVCore::Utils::JsonTable* asset = decoded.GetTable();
    std::shared_ptr<GameSettingsScriptable> loaded = asset ? FromTable(*asset) : nullptr;
    if (!loaded) Engine::Log::Error("Settings asset '" + std::string(path) + "' holds no settings document");
    return loaded;
}

std::shared_ptr<GameSettingsScriptable> GameSettingsScriptable::FromTable(const SVCore::Utils::JsonTable& asset) {
    const SVCore::Utils::JsonValue* member = asset.Find("gameSettings");
    // Only the presence of an object is checked here; its fields are not validated.
    if (!member || !member->IsTable()) return nullptr;
    auto scriptable = std::make_shared<GameSettingsScriptable>();
    scriptable->gameSettings = std::make_shared<GameSettings>();
    scriptable->gameSettings->LoadStoredTable(member->AsTable());
    return scriptable;
}

}  // namespace SVGameSettings::GameSettings
