/*
 * Answers device questions through the native plugin when it is present and through the base class
 * when it is not. Every override asks HasLocationClass first, so no plugin call is made without
 * that check. The keyboard list also passes through CultureInfo, which turns language names into
 * display names.
 */
#include "core/device/android_device_settings.h"

#include <algorithm>

#include "core/device/culture_info.h"
#include "platform/device/native_plugins.h"

namespace SVCore {

bool AndroidDeviceSettings::HasLocationClass() {
    // The empty optional means "not asked yet", so a false answer is kept as well and the lookup
    // runs once per object.
    if (!m_androidLocationCls) m_androidLocationCls = Platform::DeviceLocation::IsAvailable();
    return *m_androidLocationCls;
}

std::string AndroidDeviceSettings::LanguageCodeFromTag(const std::string& languageTag) {
    // The script decides between the two Chinese codes: "zh-Hant-TW" gives "zh_Hant", "zh-Hans-CN"
    // gives "zh_Hans". Both cases return before the general rule below.
    if (languageTag.find(CHINESE) != std::string::npos)
        return languageTag.find(TRADITIONAL) != std::string::npos ? TRADITIONAL_CHINESE : SIMPLIFIED_CHINESE;
    const std::size_t dash = languageTag.find('-');
    if (dash == std::string::npos) return languageTag;
    // Anything after the second part is dropped. In "sr-Latn-RS" the dashes are at 2 and 7, so the
    // second part has 7 - 2 - 1 = 4 characters and the result is "sr_Latn".
    const std::size_t next = languageTag.find('-', dash + 1);
    const std::string second =
        languageTag.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
    return languageTag.substr(0, dash) + "_" + second;
}

std::string AndroidDeviceSettings::GetLanguageCode() {
    if (!HasLocationClass()) return DeviceSettings::GetLanguageCode();
    return LanguageCodeFromTag(Platform::DeviceLocation::GetLanguageCode());
}

std::string AndroidDeviceSettings::GetRegion() {
    if (!HasLocationClass()) return DeviceSettings::GetRegion();
    return Platform::DeviceLocation::GetCountry();
}

void AndroidDeviceSettings::RequestProductLocale(const std::string& productID) {
    if (!HasLocationClass()) {
        DeviceSettings::RequestProductLocale(productID);
        return;
    }
    // The product ID plays no part on this path; the code sent is the device's country.
    SendRecievedCountryCodeEvent(Platform::DeviceLocation::GetCountry());
}

std::vector<DeviceSettings::InstalledKeyboard> AndroidDeviceSettings::GetKeyboards() {
    if (!HasLocationClass()) return DeviceSettings::GetKeyboards();
    std::vector<InstalledKeyboard> keyboards;
    const int32_t count = Platform::DeviceLocation::GetNumKeyboards();
    for (int32_t i = 0; i < count; ++i) {
        std::string name = Platform::DeviceLocation::GetKeyboardLanguage(i);
        // The culture table writes its names with "-", so "en_GB" has to become "en-GB" before the
        // lookup. The changed form is also what ends up as the keyboard's languageID.
        std::replace(name.begin(), name.end(), '_', '-');
        if (name.empty()) continue;
        auto culture = CultureInfo::GetCultureInfo(name);
        if (!culture) continue;
        // A specific culture's native name carries its region, so the parent's is used: "de-AT"
        // shows "Deutsch", not "Deutsch (AT)". Two keyboards of one language, such as "en-GB" and
        // "en-US", stay separate entries with the same display name.
        std::string displayName = culture->IsNeutralCulture() ? culture->NativeName() : culture->Parent().NativeName();
        keyboards.push_back(InstalledKeyboard{name, std::move(displayName)});
    }
    return keyboards;
}

bool AndroidDeviceSettings::HasStoragePermission() {
    if (!HasLocationClass()) return DeviceSettings::HasStoragePermission();
    return Platform::DeviceLocation::CheckWriteExternalPermission();
}

void AndroidDeviceSettings::RequestStoragePermision(const std::string& title, const std::string& body,
                                                     const std::string& okay) {
    if (!HasLocationClass()) {
        DeviceSettings::RequestStoragePermision(title, body, okay);
        return;
    }
    Platform::DeviceLocation::RequestWriteExternalStoragePermission(title, body, okay);
}

}  // namespace SVCore
