#pragma once
// Device settings answered by the device-settings plugin (DeviceLocation).
// When the plugin is missing, every operation gives the neutral answer of
// DeviceSettings instead.

#include <optional>
#include <string>
#include <vector>

#include "core/device/device_settings.h"

namespace SVCore {

class AndroidDeviceSettings : public DeviceSettings {
public:
    static constexpr const char* CHINESE = "zh";
    static constexpr const char* TRADITIONAL = "Hant";
    static constexpr const char* TRADITIONAL_CHINESE = "zh_Hant";
    static constexpr const char* SIMPLIFIED_CHINESE = "zh_Hans";

    // A new list on every call: each keyboard's language with "_" turned into
    // "-", named after its language; empty or unknown languages are skipped.
    std::vector<InstalledKeyboard> GetKeyboards() override;
    // The device's language tag reduced to language "_" second part
    // ("en-GB" gives "en_GB", "fr" gives "fr"); any Chinese tag gives
    // "zh_Hant" (traditional script) or "zh_Hans".
    std::string GetLanguageCode() override;
    // Raises RecievedCountryCode with the device's country before returning.
    void RequestProductLocale(const std::string& productID) override;
    void RequestStoragePermision(const std::string& title, const std::string& body, const std::string& okay) override;
    bool HasStoragePermission() override;
    // The device's country code.
    std::string GetRegion() override;

    // The reduction GetLanguageCode applies to a device language tag.
    static std::string LanguageCodeFromTag(const std::string& languageTag);

private:
    // Whether the plugin class is there; looked up on first use and kept.
    bool HasLocationClass();

    std::optional<bool> m_androidLocationCls;
};

}  // namespace SVCore
