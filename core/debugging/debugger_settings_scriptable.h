#pragma once
// The debug settings asset: the framework's systems with a logging switch each.

#include <optional>
#include <string_view>
#include <vector>

#include "core/debugging/debugger_setting.h"

namespace SVCore::Debugging {

class DebuggerSettingsScriptable {
public:
    static constexpr bool DEFAULT_SETTINGS = false;

    // Every system (the end marker included), disabled, sorted by name.
    DebuggerSettingsScriptable();
    explicit DebuggerSettingsScriptable(std::vector<DebuggerSetting> settings) : m_debuggerSettings(std::move(settings)) {}

    // The asset at a resource path ({"debuggerSettings": [{"debugSystem": "AUDIO",
    // "isEnabled": false}, ...]}); none when it is missing or malformed.
    static std::optional<DebuggerSettingsScriptable> Load(std::string_view path);

    const std::vector<DebuggerSetting>& DebuggerSettings() const { return m_debuggerSettings; }
    void SetAllEnabled(bool value);

private:
    std::vector<DebuggerSetting> m_debuggerSettings;
};

}  // namespace SVCore::Debugging
