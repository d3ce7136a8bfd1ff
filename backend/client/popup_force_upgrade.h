#pragma once
// The pop-up shown when the back end demands a newer application version.
// On creation it reports "forced_upgrade_popup" with the running version;
// its upgrade button opens the store link of the current settings document.
// The template's upgrade button is bound to "OnUpgradePressed".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"

namespace SVServer::Server {
class ServerDelegate;
}

namespace SVServer::UI {

class PopupForceUpgrade : public SVUserInterface::PopUpBase {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<PopupForceUpgrade>;
    static const Buttons::Entry BUTTON_HANDLERS[1];
    static constexpr const char* ANALYTICS_EVENT = "forced_upgrade_popup";
    static constexpr const char* ANALYTICS_VERSION_PARAM = "game_edition_version";

    // Answers the store link of the current settings document at the moment
    // of asking, or none (no document yet, or no links section).
    using StoreLinkLookup = std::function<std::optional<std::string>()>;

    // Bound to the upgrade button: opens the store link; nothing without one.
    void OnUpgradePressed();
    // Binds a template's button to the handler of that name; false for another name.
    bool BindButton(std::string_view handlerName, Engine::Button* button) {
        return m_buttons.Bind(*this, BUTTON_HANDLERS, handlerName, button);
    }
    Buttons& GetButtons() { return m_buttons; }

    // Shows the delegate's force-upgrade template as a pop-up under the core
    // canvas; none when there is no delegate, template or canvas, or the copy
    // has no such pop-up.
    // The queue calls this once, when it pauses for the upgrade.
    static PopupForceUpgrade* ShowForceUpgrade(const Server::ServerDelegate* serverInterface);

    // Installed by the settings module; empty means no link is known.
    static void SetStoreLinkLookup(StoreLinkLookup lookup);
    // Forgets the installed lookup (tests).
    static void ResetStatics();

protected:
    void Awake() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    static StoreLinkLookup s_storeLinkLookup;
    Buttons m_buttons;
};

}  // namespace SVServer::UI
