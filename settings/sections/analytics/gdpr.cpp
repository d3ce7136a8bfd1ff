/*
 * Supplies the default region list for consent and binds the consent section's values to their
 * keys. The list is the initial value of euCountries, so a new section already names regions
 * before anything is loaded into it.
 */
#include "settings/sections/analytics/gdpr.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

const std::vector<std::string>& GDPR::DefaultEuCountries() {
    // Built on the first call and shared afterwards, which also makes it usable while other static
    // objects are still being constructed. Each section copies it, so changing one section's list
    // leaves the default intact. The 29 codes go beyond the EU's members: GB and CH are included.
    static const std::vector<std::string> codes{"GB", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
                                                "PL", "PT", "RO", "SK", "SI", "ES", "SE", "CH", "AT"};
    return codes;
}

void GDPR::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("enabled", &GDPR::enabled);
    table.AddMapping("allowNoConsent", &GDPR::allowNoConsent);
    table.AddMapping("euCountries", &GDPR::euCountries);
    table.AddMapping("useAltText", &GDPR::useAltText);
    table.AddMapping("nativeRating", &GDPR::nativeRating);
    table.AddMapping("useOneTapGDPRPopUp", &GDPR::useOneTapGDPRPopUp);
    table.AddMapping("showGDPRReminderEveryX", &GDPR::showGDPRReminderEveryX);
    table.AddMapping("isReminderLocationTopOfScreen", &GDPR::isReminderLocationTopOfScreen);
    table.AddMapping("isReminderLocationMiddleOfScreen", &GDPR::isReminderLocationMiddleOfScreen);
    table.AddMapping("isGDPRReminderAutoClose", &GDPR::isGDPRReminderAutoClose);
    table.AddMapping("gdprAutoCloseTimer", &GDPR::gdprAutoCloseTimer);
    table.AddMapping("interstitialGlobalCoolDownNoConsentMultiplier", &GDPR::interstitialGlobalCoolDownNoConsentMultiplier);
    table.AddMapping("privacyPolicyLink", &GDPR::privacyPolicyLink);
}

}  // namespace SVGameSettings::GameSettings
