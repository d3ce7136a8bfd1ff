/*
 * Decides whether the player may start a game while offline. CheckCanPlay takes the rule from a
 * source shared by all managers, weighs it against the use statistics, and on refusal sends an
 * event and shows a pop-up whose template comes from the UI handle given to Initialise.
 */
#include "core/network/network_settings_manager.h"

#include "core/facade/kestrun.h"
#include "core/stats/use_stats_manager.h"
#include "core/ui/popups/pop_up_force_connection.h"
#include "engine/log.h"
#include "platform/reset_hooks.h"

namespace SVCore::Network {

NetworkSettingsManager::RuleSource& NetworkSettingsManager::Source() {
    // Built on first use, so it is ready even for code that runs during static initialisation.
    static RuleSource s_source;
    return s_source;
}

namespace {
// The source is installed by the settings module of a run; a new run starts without it.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { NetworkSettingsManager::SetRuleSource(nullptr); });
}  // namespace

void NetworkSettingsManager::SetRuleSource(RuleSource source) { Source() = std::move(source); }

void NetworkSettingsManager::Initialise(ModuleHandle<UI::CoreUI> coreUI) {
    m_settings = std::make_unique<NetworkSettings>();
    m_delegate = std::move(coreUI);
}

bool NetworkSettingsManager::CheckCanPlay(std::function<void()> closedCallback) {
    if (!IsInAirplaneMode()) return true;
    const RuleSource& source = Source();
    const std::optional<ForceConnectionRule> rule = source ? source() : std::nullopt;
    // No source, no rule and a disabled rule all allow play.
    if (!rule || !rule->enabled) return true;

    auto* core = Kestrun::Core();
    const Stats::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    const int32_t plays = stats ? stats->GetTotalNumberOfPlays() : 0;
    const int32_t boots = stats ? stats->GetNumberOfBoots() : 0;
    const int32_t sessions = stats ? stats->GetNumberOfSessions() : 0;
    // Play is refused only when all three counts have reached their thresholds. With thresholds 3,
    // 2 and 1, a player with 3 plays, 1 boot and 1 session may still play. Missing statistics
    // count as 0, so any threshold above 0 then allows play.
    if (plays < rule->showAfterXGames || boots < rule->showAfterXBoots || sessions < rule->showAfterXSessions)
        return true;

    if (auto* analytics = Kestrun::Analytics()) analytics->SendEvent(NO_CONNECTION_EVENT);
    UI::CoreUI* coreUI = m_delegate.Get();
    UI::CoreUI::IDelegate* delegate = coreUI ? coreUI->Delegate() : nullptr;
    auto popUpTemplate = delegate ? delegate->GetForceConnectionPopUp() : nullptr;
    if (!popUpTemplate) {
        // The rule holds whether or not the player can be told why.
        if (!m_reportedMissingTemplate)
            Engine::Log::Error("NetworkSettingsManager: no force-connection pop-up template is set; play is refused "
                               "without it");
        // Limits the error to one report per manager, while the refusal itself repeats.
        m_reportedMissingTemplate = true;
        return false;
    }
    // The callback is handed on only here; when play is allowed, or refused without a template, it
    // is dropped uncalled, so callers must act on the returned value.
    SVUserInterface::PopUpBase::ShowPopup<UI::PopUpForceConnection>(popUpTemplate, std::move(closedCallback));
    return false;
}

}  // namespace SVCore::Network
