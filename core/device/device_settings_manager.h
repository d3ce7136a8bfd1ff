#pragma once
// The component that holds the device settings for the whole run, on the
// persistent scene object "DeviceSettingsManager", which the native side
// addresses with the store's product locale.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/device/device_settings.h"
#include "engine/component.h"
#include "engine/messages.h"

namespace SVCore {

class DeviceSettingsManager : public Engine::Component, public Engine::MessageReceiver {
public:
    static constexpr const char* OBJECT_NAME = "DeviceSettingsManager";
    static constexpr const char* ON_PRODUCT_LOCALE_FETCHED = "_OnProductLocaleFetched";

    // Makes the plugin-backed settings (AndroidDeviceSettings).
    DeviceSettingsManager();
    ~DeviceSettingsManager() override;

    DeviceSettings& Settings() { return *m_settings; }

    // Native message: the store's locale for a product arrived; raises
    // DeviceSettings::RecievedCountryCode(countryCode).
    void _OnProductLocaleFetched(const std::string& countryCode);

    bool ReceiveMessage(std::string_view method, const std::optional<std::string>& argument) override;

private:
    std::unique_ptr<DeviceSettings> m_settings;
};

}  // namespace SVCore
