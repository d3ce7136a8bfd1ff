#pragma once
// The game's full screens by identifier.

enum class ScreenID {
    NONE = 0,
    START_SCREEN = 1,
    GAME_SCREEN = 2,
    LEVEL_COMPLETE = 3,
    GAME_OVER = 4,
    LEVEL_SELECT = 5,
};
