#pragma once
// GameItemSchema: the closed record "game_item" of items the player was
// given or turned down: the item's id ("game_item_type"), how many
// ("game_item_value", 0 for a refusal) and where from ("game_item_context").

#include <cstdint>
#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class GameItemSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_item";

    GameItemSchema(const std::string& itemID, int32_t quantity, const std::string& context);
};

}  // namespace SVAnalytics
