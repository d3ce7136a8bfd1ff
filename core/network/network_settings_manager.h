#pragma once
// The connection check: once a player has played enough (boots, sessions and
// games, as the remote settings say), a stage may not start while the device
// is offline; the force-connection pop-up then holds the player until it is
// online again.
//
// The rule comes from the settings document's force-connection section, which
// lives above the core: the settings module installs a source for it
// (SetRuleSource). Without a source, document or section, play is allowed.
// A missing pop-up template (no core UI, or none set in the scene) is a
// configuration fault: it is logged as an error once, and play is refused
// all the same while the rule holds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/facade/module_interfaces.h"
#include "core/handles/module_handle.h"
#include "core/network/network_settings.h"
#include "core/ui/core_ui.h"

namespace SVCore::Network {

// The force-connection section of the current document (the Android variant
// when the document has one).
struct ForceConnectionRule {
    bool enabled = false;
    int32_t showAfterXBoots = 0;
    int32_t showAfterXSessions = 0;
    int32_t showAfterXGames = 0;
};

class NetworkSettingsManager : public INetworkSettingsManager {
public:
    static constexpr const char* NO_CONNECTION_EVENT = "no_internet_connection";
    using RuleSource = std::function<std::optional<ForceConnectionRule>()>;

    // The delegate supplies the force-connection template; it is held through
    // the core UI's handle rules (none once destroyed).
    void Initialise(ModuleHandle<UI::CoreUI> coreUI);
    const NetworkSettings& Settings() const { return *m_settings; }
    bool IsInAirplaneMode() const override { return m_settings && m_settings->IsAirplaneMode(); }
    // True when play may go on; false when it is refused: the force-connection
    // pop-up is then shown (`closedCallback` runs when it closes), or, without
    // its template, nothing is shown and the callback never runs.
    bool CheckCanPlay(std::function<void()> closedCallback) override;

    static void SetRuleSource(RuleSource source);

private:
    static RuleSource& Source();

    std::unique_ptr<NetworkSettings> m_settings;
    ModuleHandle<UI::CoreUI> m_delegate;
    bool m_reportedMissingTemplate = false;
};

}  // namespace SVCore::Network
