#pragma once
// Device settings: the device's language code, country and installed
// keyboards, and the permission to write to shared storage. This base class
// gives the fixed neutral answers of a platform without the device-settings
// plugin; AndroidDeviceSettings asks the plugin.

#include <string>
#include <vector>

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVCore {

class DeviceSettings {
public:
    struct InstalledKeyboard {
        std::string languageID;           // a culture name such as "en-GB"
        std::string languageDisplayName;  // the language's own name
        bool operator==(const InstalledKeyboard&) const = default;
    };

    // The country code learned from the store's product locale, and from the network.
    static inline Events::Event<const std::string&> RecievedCountryCode;
    static inline Events::Event<const std::string&> RecievedCountryCodeNetwork;

    static void SendRecievedCountryCodeEvent(const std::string& code) { RecievedCountryCode.Raise(code); }
    static void SendRecievedCountryCodeNetworkEvent(const std::string& code) { RecievedCountryCodeNetwork.Raise(code); }
    // Drops every handler of both events (test fixtures).
    static void ResetEvents() {
        RecievedCountryCode.Reset();
        RecievedCountryCodeNetwork.Reset();
    }
    // Every engine reset drops the handlers (registered once, at load time).
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &DeviceSettings::ResetEvents);

    DeviceSettings() = default;
    virtual ~DeviceSettings() = default;
    DeviceSettings(const DeviceSettings&) = delete;
    DeviceSettings& operator=(const DeviceSettings&) = delete;

    // One keyboard, "en_GB" named "English", built on first use and kept.
    virtual std::vector<InstalledKeyboard> GetKeyboards();
    // "en_GB".
    virtual std::string GetLanguageCode();
    // Raises RecievedCountryCode("GB") before returning.
    virtual void RequestProductLocale(const std::string& productID);
    // Nothing.
    virtual void RequestCountryCodeFromNetwork();
    // Nothing.
    virtual void RequestStoragePermision(const std::string& title, const std::string& body, const std::string& okay);
    // False.
    virtual bool HasStoragePermission();
    // 0.
    virtual float OSVersionNumberAsFloat();
    // "".
    virtual std::string ShortOSVersionNumber();
    // "".
    virtual std::string GetRegion();

private:
    std::vector<InstalledKeyboard> m_keyboards;
    bool m_keyboardsMade = false;
};

}  // namespace SVCore
