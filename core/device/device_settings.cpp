/*
 * Supplies fixed answers that need no platform call, serving both as a complete implementation and
 * as the fallback for derived classes. The keyboard list is the one piece of state kept per
 * object.
 */
#include "core/device/device_settings.h"

namespace SVCore {

std::vector<DeviceSettings::InstalledKeyboard> DeviceSettings::GetKeyboards() {
    // Without the flag, each call would append another entry. Callers get a copy, so changing it
    // leaves the kept list alone.
    if (!m_keyboardsMade) {
        m_keyboards.push_back(InstalledKeyboard{"en_GB", "English"});
        m_keyboardsMade = true;
    }
    return m_keyboards;
}

std::string DeviceSettings::GetLanguageCode() { return "en_GB"; }

void DeviceSettings::RequestProductLocale(const std::string& productID) {
    (void)productID;
    SendRecievedCountryCodeEvent("GB");
}

// Raises no event, so a caller must not wait for a reply.
void DeviceSettings::RequestCountryCodeFromNetwork() {}

void DeviceSettings::RequestStoragePermision(const std::string& title, const std::string& body,
                                             const std::string& okay) {
    (void)title;
    (void)body;
    (void)okay;
}

bool DeviceSettings::HasStoragePermission() { return false; }

float DeviceSettings::OSVersionNumberAsFloat() { return 0.0f; }

std::string DeviceSettings::ShortOSVersionNumber() { return {}; }

std::string DeviceSettings::GetRegion() { return {}; }

}  // namespace SVCore
