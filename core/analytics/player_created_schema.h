#pragma once
// PlayerCreatedSchema: the closed record "player_created", sent once right
// after the back end created a player. It describes the device (platform,
// model, operating system, processor, memory, screen and its diagonal in
// inches, phone or tablet), the device's country code when one is known, and
// the player's segment ids joined with commas.

#include <string>
#include <vector>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class PlayerCreatedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_created";
    static constexpr const char* DEVICE_PLATFORM = "android";
    static constexpr const char* DEVICE_VERSION = "1.1.3.2185";
    // A diagonal above this many inches is a tablet.
    static constexpr float TABLET_MIN_INCHES = 6.75f;

    PlayerCreatedSchema(const std::string& countryCode, const std::vector<std::string>& segmentIDs);

    // √(width² + height²) ÷ dpi in float arithmetic; 0 when the dpi is not a
    // positive number (a device that reports none), so that no infinite or
    // undefined size is ever recorded.
    static float ScreenSizeInches(int32_t width, int32_t height, float dpi);
};

}  // namespace SVAnalytics
