#pragma once
// PlayerPopupSchema: the open record "player_popup" of one pop-up's life. It
// names the pop-up's class ("app_action_type") and, once known, how the
// pop-up was closed ("app_action_context", e.g. "Close", "Purchase").

#include <cstdint>
#include <string>

#include "core/analytics/open_schema.h"

namespace SVAnalytics {

class PlayerPopupSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "player_popup";

    PlayerPopupSchema();
    // `popupType`: the pop-up's full class name with its namespace.
    explicit PlayerPopupSchema(const std::string& popupType);

    void SetCloseType(const std::string& closeType);
    // True once a non-empty close type is recorded.
    bool HasSetCloseType() const;
    void SetValue(int32_t val);
};

}  // namespace SVAnalytics
