/*
 * Looks up the saved id first and makes one only when there is none, so the id stays the same
 * between calls.
 */
#include "core/device/vendor_id.h"

#include <charconv>
#include <optional>

#include "core/device/application.h"
#include "core/facade/kestrun.h"
#include "core/utils/encryption.h"
#include "core/utils/time_utils.h"
#include "engine/random.h"
#include "platform/device/device_info.h"

namespace SVCore::Utils {

namespace {

// Shortest text that reads back as the same float ("0.5488135").
std::string FloatText(float value) {
    // The shortest form of a float needs at most 15 characters, so to_chars cannot run out of room
    // here.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string MakeVendorId() {
    const std::string device = Platform::DeviceInfo::DeviceUniqueIdentifier();
    if (device == Platform::DeviceInfo::NO_DEVICE_IDENTIFIER) {
        const std::string seed = std::to_string(TimeUtils::GetEpochTimeMills()) + FloatText(Engine::Random::Value());
        return Application::GetPackageIdentifier() + ":" + Encryption::CalculateMD5Hash(seed);
    }
    return Encryption::CalculateMD5Hash(device);
}

}  // namespace

std::string VendorID::get() {
    Kestrun::CoreAccess* core = Kestrun::Core();
    if (core)
        if (std::optional<std::string> saved = core->GetString(VENDOR_ID_KEY, std::nullopt)) return *saved;
    std::string id = MakeVendorId();
    // Without the core access nothing is saved, so on a device without an identifier the next call
    // gives a different id.
    if (core) core->SetString(VENDOR_ID_KEY, id);
    return id;
}

}  // namespace SVCore::Utils
