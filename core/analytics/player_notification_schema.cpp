/*
 * Turns the permission answer into text and stores it as the record's context during construction.
 */
#include "core/analytics/player_notification_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

std::string PlayerNotificationSchema::AcceptanceName(PushNotificationAcceptance acceptance) {
    switch (acceptance) {
        case PushNotificationAcceptance::ACCEPTED: return "accepted";
        case PushNotificationAcceptance::REJECTED: return "rejected";
    }
    // Reached only by a number cast into the enum, for example 2, which becomes "2".
    return std::to_string(static_cast<int32_t>(acceptance));
}

PlayerNotificationSchema::PlayerNotificationSchema(PushNotificationAcceptance acceptance)
    : ClosedSchema(EVENT_NAME) {
    SetTyped<Keys::AppActionContext>(AcceptanceName(acceptance));
}

}  // namespace SVAnalytics
