/*
 * Shows the forced-upgrade pop-up and sends the player to the store. The store link comes from a
 * lookup shared by all instances, which has to be installed before a press can open anything.
 */
#include "backend/client/popup_force_upgrade.h"

#include "backend/client/server_delegate.h"
#include "core/device/application.h"
#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "platform/reset_hooks.h"

namespace SVServer::UI {

PopupForceUpgrade::StoreLinkLookup PopupForceUpgrade::s_storeLinkLookup;

// The text is the name that templates use for the handler, so changing it breaks their bindings.
const PopupForceUpgrade::Buttons::Entry PopupForceUpgrade::BUTTON_HANDLERS[1] = {
    {"OnUpgradePressed", &PopupForceUpgrade::OnUpgradePressed},
};

void PopupForceUpgrade::Awake() {
    PopUpBase::Awake();
    if (auto* analytics = SVCore::Kestrun::Analytics())
        analytics->SendEvent(ANALYTICS_EVENT, ANALYTICS_VERSION_PARAM,
                             SVCore::Utils::JsonValue(SVCore::Application::GetApplicationVersion()));
}

void PopupForceUpgrade::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    // The button bindings get the clone map too, alongside the base class.
    m_buttons.OnCloned(*this, map);
}

void PopupForceUpgrade::OnUpgradePressed() {
    if (!s_storeLinkLookup) return;
    // The lookup runs at each press, not when the pop-up opens, so a link that became known in
    // between is used.
    const std::optional<std::string> url = s_storeLinkLookup();
    if (!url) return;
    SVCore::Application::OpenURL(*url, "Force upgrade");
}

PopupForceUpgrade* PopupForceUpgrade::ShowForceUpgrade(const Server::ServerDelegate* serverInterface) {
    if (!serverInterface) return nullptr;
    return PopUpBase::ShowPopup<PopupForceUpgrade>(serverInterface->GetForceUpgradePopUp());
}

void PopupForceUpgrade::SetStoreLinkLookup(StoreLinkLookup lookup) { s_storeLinkLookup = std::move(lookup); }

void PopupForceUpgrade::ResetStatics() { s_storeLinkLookup = nullptr; }

}  // namespace SVServer::UI

namespace {
// Static initialisation adds the reset hook, so no start-up code has to call it.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVServer::UI::PopupForceUpgrade::ResetStatics);
}  // namespace
