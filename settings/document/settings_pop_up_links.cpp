/*
 * Supplies the settings pop-up with its privacy and publishing links through a callback that asks
 * for the current document each time it runs. An empty source removes the callback.
 */
#include "settings/document/settings_pop_up_links.h"

#include <utility>

#include "core/ui/widgets/settings_links.h"
#include "settings/document/game_settings.h"
#include "settings/sections/analytics/gdpr.h"
#include "settings/sections/store/links.h"

namespace SVGameSettings::GameSettings {

// An absent section and an absent link both give none; an empty link is passed on as it is.
std::optional<std::string> SettingsPopUpLinks::GetPrivacyPolicyLink(const GameSettings& document) {
    return document.gdpr ? document.gdpr->privacyPolicyLink : std::nullopt;
}

std::optional<std::string> SettingsPopUpLinks::GetPublishingLink(const GameSettings& document) {
    return document.links ? document.links->publishingLink : std::nullopt;
}

void SettingsPopUpLinks::Install(DocumentSource currentDocument) {
    if (!currentDocument) {
        SVCore::UI::SettingsLinks::SetSource(nullptr);
        return;
    }
    SVCore::UI::SettingsLinks::SetSource([source = std::move(currentDocument)] {
        const std::shared_ptr<const GameSettings> document = source();
        // Without a document the pop-up still gets a Links value, with nothing filled in.
        if (!document) return SVCore::UI::SettingsLinks::Links{};
        return SVCore::UI::SettingsLinks::Links{GetPrivacyPolicyLink(*document), GetPublishingLink(*document)};
    });
}

}  // namespace SVGameSettings::GameSettings
