#pragma once
// One system of the framework with its logging switch (debug settings asset).

#include <string>

#include "core/utils/shared_systems.h"

namespace SVCore::Debugging {

class DebuggerSetting {
public:
    using Systems = Utils::SharedSystems::Systems;

    DebuggerSetting() = default;
    DebuggerSetting(Systems system, bool enabled) : m_debugSystem(system), m_isEnabled(enabled) {}

    Systems DebugSystem() const { return m_debugSystem; }
    void SetDebugSystem(Systems system) { m_debugSystem = system; }
    bool IsEnabled() const { return m_isEnabled; }
    void SetIsEnabled(bool enabled) { m_isEnabled = enabled; }
    // The enumeration value's name ("AUDIO"; "MAX_SYSTEMS" for the end marker).
    std::string SystemName() const {
        if (m_debugSystem == Systems::MAX_SYSTEMS) return "MAX_SYSTEMS";
        return std::string(Utils::SharedSystems::Name(m_debugSystem));
    }
    DebuggerSetting Clone() const { return *this; }

private:
    Systems m_debugSystem = Systems::SERVER;
    bool m_isEnabled = false;
};

}  // namespace SVCore::Debugging
