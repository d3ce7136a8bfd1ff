/*
 * Fills an open record in stages: the pop-up type at construction, the close type and a number
 * through later setters.
 */
#include "core/analytics/player_popup_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

PlayerPopupSchema::PlayerPopupSchema() : OpenSchema(EVENT_NAME) {}

PlayerPopupSchema::PlayerPopupSchema(const std::string& popupType) : OpenSchema(EVENT_NAME) {
    SetDictValue<Keys::AppActionType>(popupType);
}

void PlayerPopupSchema::SetCloseType(const std::string& closeType) { SetDictValue<Keys::AppActionContext>(closeType); }

bool PlayerPopupSchema::HasSetCloseType() const {
    // The stored text is itself the state, so no flag can disagree with it.
    return !GetDictValue<Keys::AppActionContext, std::string>().empty();
}

void PlayerPopupSchema::SetValue(int32_t val) { SetDictValue<Keys::AppActionValue>(val); }

}  // namespace SVAnalytics
