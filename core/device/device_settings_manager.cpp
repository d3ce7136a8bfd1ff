/*
 * Backs the device settings with the Android implementation and turns one native message into a
 * class-wide event.
 */
#include "core/device/device_settings_manager.h"

#include "core/device/android_device_settings.h"

namespace SVCore {

DeviceSettingsManager::DeviceSettingsManager() : m_settings(std::make_unique<AndroidDeviceSettings>()) {}

DeviceSettingsManager::~DeviceSettingsManager() = default;

void DeviceSettingsManager::_OnProductLocaleFetched(const std::string& countryCode) {
    DeviceSettings::SendRecievedCountryCodeEvent(countryCode);
}

bool DeviceSettingsManager::ReceiveMessage(std::string_view method, const std::optional<std::string>& argument) {
    if (method != ON_PRODUCT_LOCALE_FETCHED) return false;
    // A message without an argument still raises the event, with an empty country code.
    _OnProductLocaleFetched(argument.value_or(std::string()));
    return true;
}

}  // namespace SVCore
