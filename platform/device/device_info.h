#pragma once
// Facts about the device: language and region, model, operating system,
// processor, memory, screen, application version and identifiers. Read from
// the system where it can tell; every fact can be overridden (tests, settings).

#include <cstdint>
#include <string>

namespace Platform {

class DeviceInfo {
public:
    static constexpr const char* NO_DEVICE_IDENTIFIER = "n/a";
    static constexpr const char* DEFAULT_PACKAGE_IDENTIFIER = "com.blarevox.heist";

    // Two-letter language ("en") and region ("GB") from LC_ALL, LC_MESSAGES or
    // LANG. Language "en" when the locale names none ("C", "POSIX", unset);
    // the region is empty whenever the locale names none ("fr", "C", unset).
    static std::string Language();
    static std::string Region();
    static void SetLanguage(const std::string& language);
    static void SetRegion(const std::string& region);

    // The machine's product name, or "Desktop".
    static std::string Model();
    static void SetModel(const std::string& model);
    // The kernel's name and release, e.g. "Linux 6.1.0".
    static std::string OperatingSystem();
    static void SetOperatingSystem(const std::string& text);
    // The processor architecture, e.g. "x86_64".
    static std::string ProcessorType();
    static void SetProcessorType(const std::string& text);
    // Physical memory in megabytes.
    static int32_t SystemMemoryMegabytes();
    static void SetSystemMemoryMegabytes(int32_t megabytes);

    static std::string ApplicationVersion();
    static void SetApplicationVersion(const std::string& version);
    static std::string PackageIdentifier();
    static void SetPackageIdentifier(const std::string& identifier);
    // "n/a" unless one was set: this device has none to offer.
    static std::string DeviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& identifier);

    // Screen in pixels and dots per inch (a phone's portrait screen by default).
    static int32_t ScreenWidth();
    static int32_t ScreenHeight();
    static float ScreenDpi();
    static void SetScreen(int32_t width, int32_t height, float dpi);
    // The part of the screen clear of notches and system bars, in pixels from
    // the bottom-left corner; the whole screen unless one was set.
    struct PixelRect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    static PixelRect SafeArea();
    static void SetSafeArea(const PixelRect& area);

    // Parses a locale name such as "en_GB.UTF-8" or "de_AT@euro".
    struct Locale {
        std::string language;
        std::string region;
    };
    static Locale ParseLocale(const std::string& name);

    // Drops every override.
    static void Reset();
};

}  // namespace Platform
