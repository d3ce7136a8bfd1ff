/*
 * Answers each question about the device from an override if one is set, and otherwise from the
 * environment, the kernel or a fixed default. The overrides sit in one struct behind one mutex;
 * getters copy a value out under the lock and work on the copy afterwards. System answers are not
 * cached, so each call without an override asks again. Reset empties the struct, which brings the
 * system answers and defaults back.
 */
#include "platform/device/device_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/storage/file_system.h"
#include "platform/reset_hooks.h"

#ifndef HEIST_APP_VERSION
// Used only when the build has not defined a version of its own.
#define HEIST_APP_VERSION "1.1.3.2185"
#endif

namespace Platform {

namespace {

constexpr const char* DEFAULT_LANGUAGE = "en";
constexpr const char* DEFAULT_MODEL = "Desktop";
constexpr int32_t DEFAULT_SCREEN_WIDTH = 1080;
constexpr int32_t DEFAULT_SCREEN_HEIGHT = 1920;
constexpr float DEFAULT_SCREEN_DPI = 420.0f;

// An empty optional means "not overridden". A set but empty string is still an override: after
// SetRegion("") the region is empty whatever the locale says.
struct Overrides {
    std::optional<std::string> language;
    std::optional<std::string> region;
    std::optional<std::string> model;
    std::optional<std::string> operatingSystem;
    std::optional<std::string> processorType;
    std::optional<int32_t> memory;
    std::optional<std::string> applicationVersion;
    std::optional<std::string> packageIdentifier;
    std::optional<std::string> deviceIdentifier;
    std::optional<int32_t> screenWidth;
    std::optional<int32_t> screenHeight;
    std::optional<float> screenDpi;
    std::optional<DeviceInfo::PixelRect> safeArea;
};

// Guards s_overrides. It is not recursive, so code that holds it must not call a getter or setter
// of DeviceInfo.
std::mutex s_mutex;
Overrides s_overrides;

// The member pointer picks the field, so one template serves fields of every type. It returns a
// copy because a reference could be overwritten by another thread once the lock is released.
template <typename T>
std::optional<T> Read(const std::optional<T> Overrides::*field) {
    std::lock_guard lock(s_mutex);
    return s_overrides.*field;
}

// The value arrives by value, so copying the caller's string is done before the lock is taken.
template <typename T>
void Write(std::optional<T> Overrides::*field, T value) {
    std::lock_guard lock(s_mutex);
    s_overrides.*field = std::move(value);
}

// The first variable that is set and not empty wins. With LC_ALL="", LC_MESSAGES unset and
// LANG="de_DE.UTF-8" the result is "de_DE.UTF-8"; with none set it is empty, which ParseLocale
// turns into the default language.
std::string LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// False for an empty text, so ParseLocale treats a missing language or region like a malformed
// one. The cast to unsigned char is needed because std::isalpha is undefined for negative values.
bool AllLetters(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

}  // namespace

// Cuts off codeset and modifier, then splits at the first "_" or "-" and normalises the case:
// "pt-br.UTF-8" becomes "pt-br", then "pt" and "br", and is returned as "pt" and "BR".
DeviceInfo::Locale DeviceInfo::ParseLocale(const std::string& name) {
    // A locale without a region names none: the region stays empty.
    Locale locale{DEFAULT_LANGUAGE, {}};
    // language[_region][.codeset][@modifier]
    std::string base = name.substr(0, name.find_first_of(".@"));
    std::size_t separator = base.find_first_of("_-");
    std::string language = base.substr(0, separator);
    std::string region = separator == std::string::npos ? std::string() : base.substr(separator + 1);
    // "C" and "POSIX" consist of letters and would otherwise pass as languages. Returning here
    // also ignores the region, so the result is "en" with no region.
    if (language == "C" || language == "POSIX" || !AllLetters(language)) return locale;
    locale.language = Lower(language);
    // A region that is not purely letters is dropped while the language stays: "es_419" gives "es"
    // and an empty region.
    if (AllLetters(region)) locale.region = Upper(region);
    return locale;
}

std::string DeviceInfo::Language() {
    if (auto value = Read(&Overrides::language)) return *value;
    return ParseLocale(LocaleFromEnvironment()).language;
}

std::string DeviceInfo::Region() {
    if (auto value = Read(&Overrides::region)) return *value;
    return ParseLocale(LocaleFromEnvironment()).region;
}

void DeviceInfo::SetLanguage(const std::string& language) { Write(&Overrides::language, language); }
void DeviceInfo::SetRegion(const std::string& region) { Write(&Overrides::region, region); }

std::string DeviceInfo::Model() {
    if (auto value = Read(&Overrides::model)) return *value;
    if (auto text = FileSystem::ReadTextFile("/sys/devices/virtual/dmi/id/product_name")) {
        // The file's text ends in a newline, which must not become part of the name; a blank name
        // falls through to the default.
        std::string model = Trimmed(*text);
        if (!model.empty()) return model;
    }
    return DEFAULT_MODEL;
}

void DeviceInfo::SetModel(const std::string& model) { Write(&Overrides::model, model); }

std::string DeviceInfo::OperatingSystem() {
    if (auto value = Read(&Overrides::operatingSystem)) return *value;
    struct utsname names {};
    if (::uname(&names) != 0) return "Unknown";
    return std::string(names.sysname) + " " + names.release;
}

void DeviceInfo::SetOperatingSystem(const std::string& text) { Write(&Overrides::operatingSystem, text); }

std::string DeviceInfo::ProcessorType() {
    if (auto value = Read(&Overrides::processorType)) return *value;
    struct utsname names {};
    if (::uname(&names) != 0) return "Unknown";
    return names.machine;
}

void DeviceInfo::SetProcessorType(const std::string& text) { Write(&Overrides::processorType, text); }

int32_t DeviceInfo::SystemMemoryMegabytes() {
    if (auto value = Read(&Overrides::memory)) return *value;
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it cannot tell; 0 then stands for an unknown size.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, so the byte count does not overflow where long has 32 bits. For
    // example, 4194304 pages of 4096 bytes are 17179869184 bytes, which gives 16384 megabytes.
    long long megabytes = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return megabytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(megabytes);
}

void DeviceInfo::SetSystemMemoryMegabytes(int32_t megabytes) { Write(&Overrides::memory, megabytes); }

std::string DeviceInfo::ApplicationVersion() {
    if (auto value = Read(&Overrides::applicationVersion)) return *value;
    return HEIST_APP_VERSION;
}

void DeviceInfo::SetApplicationVersion(const std::string& version) {
    Write(&Overrides::applicationVersion, version);
}

std::string DeviceInfo::PackageIdentifier() {
    if (auto value = Read(&Overrides::packageIdentifier)) return *value;
    return DEFAULT_PACKAGE_IDENTIFIER;
}

void DeviceInfo::SetPackageIdentifier(const std::string& identifier) {
    Write(&Overrides::packageIdentifier, identifier);
}

std::string DeviceInfo::DeviceUniqueIdentifier() {
    if (auto value = Read(&Overrides::deviceIdentifier)) return *value;
    return NO_DEVICE_IDENTIFIER;
}

void DeviceInfo::SetDeviceUniqueIdentifier(const std::string& identifier) {
    Write(&Overrides::deviceIdentifier, identifier);
}

int32_t DeviceInfo::ScreenWidth() { return Read(&Overrides::screenWidth).value_or(DEFAULT_SCREEN_WIDTH); }
int32_t DeviceInfo::ScreenHeight() { return Read(&Overrides::screenHeight).value_or(DEFAULT_SCREEN_HEIGHT); }
float DeviceInfo::ScreenDpi() { return Read(&Overrides::screenDpi).value_or(DEFAULT_SCREEN_DPI); }

DeviceInfo::PixelRect DeviceInfo::SafeArea() {
    // Without an override the area follows the current screen, overridden or not: after
    // SetScreen(800, 600, 160) it is {0, 0, 800, 600}. An area that was set stays as it is when
    // the screen changes later.
    if (auto area = Read(&Overrides::safeArea)) return *area;
    return {0.0f, 0.0f, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())};
}

void DeviceInfo::SetSafeArea(const PixelRect& area) { Write(&Overrides::safeArea, area); }

void DeviceInfo::SetScreen(int32_t width, int32_t height, float dpi) {
    // One hold of the lock covers all three fields, so no getter can run between the assignments.
    std::lock_guard lock(s_mutex);
    s_overrides.screenWidth = width;
    s_overrides.screenHeight = height;
    s_overrides.screenDpi = dpi;
}

void DeviceInfo::Reset() {
    std::lock_guard lock(s_mutex);
    s_overrides = Overrides{};
}

}  // namespace Platform

namespace {
// The variable exists for its initializer, which registers Reset during static initialization.
// s_overrides is defined earlier in the same file and is therefore constructed first.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::DeviceInfo::Reset);
}  // namespace
