/*
 * Hands the force-upgrade pop-up a lookup that asks the document source for the current document
 * and reads the store link from it. Nothing is read at install time, so a document replaced later
 * is picked up without installing again.
 */
#include "settings/document/force_upgrade_store_link.h"

#include <utility>

#include "backend/client/popup_force_upgrade.h"
#include "settings/document/game_settings.h"
#include "settings/sections/store/links.h"

namespace SVGameSettings::GameSettings {

std::optional<std::string> ForceUpgradeStoreLink::GetStoreLink(const GameSettings& document) {
    if (!document.links || !document.links->appstoreAndroidURL || document.links->appstoreAndroidURL->empty())
        return std::nullopt;
    return document.links->appstoreAndroidURL;
}

void ForceUpgradeStoreLink::Install(DocumentSource currentDocument) {
    if (!currentDocument) {
        SVServer::UI::PopupForceUpgrade::SetStoreLinkLookup(nullptr);
        return;
    }
    SVServer::UI::PopupForceUpgrade::SetStoreLinkLookup(
        [source = std::move(currentDocument)]() -> std::optional<std::string> {
            // Holding the shared pointer keeps this document alive while the link is copied out,
            // even if the current document is replaced meanwhile.
            const std::shared_ptr<const GameSettings> document = source();
            return document ? GetStoreLink(*document) : std::nullopt;
        });
}

}  // namespace SVGameSettings::GameSettings
