/*
 * Fills one flat record from static device queries and the two arguments, all within the
 * constructor. The screen readings are held in locals because they are recorded and also feed the
 * diagonal, which in turn decides the device type.
 */
#include "core/analytics/player_created_schema.h"

#include <cmath>

#include "platform/device/device_info.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

float PlayerCreatedSchema::ScreenSizeInches(int32_t width, int32_t height, float dpi) {
    // The negated comparison also rejects NaN, which a plain dpi <= 0 test would let through.
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) return 0.0f;
    // Converted before squaring, since a large int32_t product could overflow.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    return std::sqrt(w * w + h * h) / dpi;
}

PlayerCreatedSchema::PlayerCreatedSchema(const std::string& countryCode, const std::vector<std::string>& segmentIDs)
    : ClosedSchema(EVENT_NAME) {
    using Platform::DeviceInfo;
    SetDictValue<Keys::GameDevicePlatform>(DEVICE_PLATFORM);
    SetDictValue<Keys::GameDeviceVersion>(DEVICE_VERSION);
    SetDictValue<Keys::GameDeviceModel>(DeviceInfo::Model());
    SetDictValue<Keys::GameDeviceOS>(DeviceInfo::OperatingSystem());
    SetDictValue<Keys::GameDeviceProcessorType>(DeviceInfo::ProcessorType());
    const float dpi = DeviceInfo::ScreenDpi();
    const int32_t height = DeviceInfo::ScreenHeight();
    const int32_t width = DeviceInfo::ScreenWidth();
    SetDictValue<Keys::GameDeviceScreenDPI>(dpi);
    SetDictValue<Keys::GameDeviceScreenHeight>(height);
    SetDictValue<Keys::GameDeviceScreenWidth>(width);
    SetDictValue<Keys::GameDeviceSystemMemory>(DeviceInfo::SystemMemoryMegabytes());
    if (!countryCode.empty()) SetDictValue<Keys::GameDeviceCountry>(countryCode);
    std::string segments;
    for (std::size_t i = 0; i < segmentIDs.size(); ++i) {
        // {"a", "b"} gives "a,b", with no trailing comma.
        if (i > 0) segments += ',';
        segments += segmentIDs[i];
    }
    SetDictValue<Keys::GameSegmentId>(segments);
    const float size = ScreenSizeInches(width, height, dpi);
    SetDictValue<Keys::GameDeviceScreenSize>(size);
    // 1080 by 1920 at 400 dpi is about 5.5 inches, so MOBILE; an unusable dpi gives size 0 and
    // also MOBILE.
    SetDictValue<Keys::GameDeviceType>(size > TABLET_MIN_INCHES ? "TABLET" : "MOBILE");
}

}  // namespace SVAnalytics
