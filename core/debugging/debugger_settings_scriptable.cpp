/*
 * Builds the list of logging switches, one per framework system, either filled with defaults or
 * read from a JSON resource. Loading is all or nothing: entries gather in a local vector and
 * become an object once the whole array has parsed, so a bad entry never yields a half-filled
 * list.
 */
#include "core/debugging/debugger_settings_scriptable.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/resources.h"

namespace SVCore::Debugging {

using Systems = Utils::SharedSystems::Systems;

DebuggerSettingsScriptable::DebuggerSettingsScriptable() {
    // The bound is inclusive, so MAX_SYSTEMS gets an entry too. The casts need the enum values to
    // run from 0 without gaps.
    for (int32_t i = 0; i <= static_cast<int32_t>(Systems::MAX_SYSTEMS); ++i)
        m_debuggerSettings.emplace_back(static_cast<Systems>(i), DEFAULT_SETTINGS);
    std::sort(m_debuggerSettings.begin(), m_debuggerSettings.end(),
              [](const DebuggerSetting& a, const DebuggerSetting& b) { return a.SystemName() < b.SystemName(); });
}

void DebuggerSettingsScriptable::SetAllEnabled(bool value) {
    for (DebuggerSetting& s : m_debuggerSettings) s.SetIsEnabled(value);
}

std::optional<DebuggerSettingsScriptable> DebuggerSettingsScriptable::Load(std::string_view path) {
    auto document = Engine::Resources::LoadJson(path);
    if (!document || !document->is_object()) return std::nullopt;
    std::vector<DebuggerSetting> settings;
    try {
        // An object without this key counts as an empty array and loads as an empty list. Loaded
        // entries keep the document's order and any duplicates, unsorted.
        for (const auto& entry : document->value("debuggerSettings", nlohmann::json::array())) {
            const std::string name = entry.at("debugSystem").get<std::string>();
            std::optional<Systems> system;
            // The end marker is matched by its literal because the search loop stops before it.
            if (name == "MAX_SYSTEMS") system = Systems::MAX_SYSTEMS;
            for (int32_t i = 0; !system && i < static_cast<int32_t>(Systems::MAX_SYSTEMS); ++i)
                if (Utils::SharedSystems::Name(static_cast<Systems>(i)) == name) system = static_cast<Systems>(i);
            // Thrown inside the try so that an unknown name ends like a missing key or a wrong
            // type: one warning and no result.
            if (!system) throw std::runtime_error("unknown system '" + name + "'");
            settings.emplace_back(*system, entry.value("isEnabled", DEFAULT_SETTINGS));
        }
    } catch (const std::exception& e) {
        Engine::Log::Warning("Debugger settings '" + std::string(path) + "' could not be read: " + e.what());
        return std::nullopt;
    }
    return DebuggerSettingsScriptable(std::move(settings));
}

}  // namespace SVCore::Debugging
