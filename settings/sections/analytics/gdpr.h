#pragma once
// Privacy consent (root key "gdpr"); every document holds one. Only the first three values and
// the multiplier and link are read; the rest are carried for the back end's tools.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class GDPR : public SVServer::Requests::ServerObjectBase {
public:
    // The region codes asked for consent in a new section, in their order.
    static const std::vector<std::string>& DefaultEuCountries();

    // The consent flow is on; off: never asks and reports no consent.
    bool enabled = false;
    // The pop-up offers its refuse choice and footer; also the event parameter
    // "no_consent_allowed".
    bool allowNoConsent = false;
    // Upper-case region codes for which consent is asked (a device without a region counts as
    // inside).
    std::optional<std::vector<std::string>> euCountries = DefaultEuCountries();
    // Not read.
    bool useAltText = false;
    // Not read.
    bool nativeRating = false;
    // Not read.
    bool useOneTapGDPRPopUp = false;
    // Not read.
    int32_t showGDPRReminderEveryX = 2;
    // Not read.
    bool isReminderLocationTopOfScreen = false;
    // Not read.
    bool isReminderLocationMiddleOfScreen = false;
    // Not read.
    bool isGDPRReminderAutoClose = false;
    // Not read.
    float gdprAutoCloseTimer = 0.0f;
    // Factor on the interstitial cool-down while consent is enabled, answered and refused.
    float interstitialGlobalCoolDownNoConsentMultiplier = 1.0f;
    // Address the settings pop-up's privacy-policy button opens (checked by the opener).
    SVServer::Requests::RecordText privacyPolicyLink;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
