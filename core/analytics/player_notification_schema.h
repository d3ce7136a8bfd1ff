#pragma once
// PlayerNotificationSchema: the closed record "player_notification" of the
// player's answer to the push-notification permission ("app_action_context":
// "accepted" or "rejected").

#include <cstdint>
#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class PlayerNotificationSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_notification";

    enum class PushNotificationAcceptance : int32_t { ACCEPTED = 0, REJECTED = 1 };
    // The answer's name in lower case; the number's decimal text for a value
    // outside the declared ones.
    static std::string AcceptanceName(PushNotificationAcceptance acceptance);

    explicit PlayerNotificationSchema(PushNotificationAcceptance acceptance);
};

}  // namespace SVAnalytics
