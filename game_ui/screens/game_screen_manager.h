#pragma once
// GameScreenManager: the game's full screens by identifier. Each identifier
// names a packaged screen template; the operations forward to the core
// screen stack (SVUserInterface::ScreenManager) and answer the screen made,
// or none when the template is missing or there is no root canvas.
//
// Until the level-complete screen is packaged with its collect button, the
// no-screens stand-in of the game layer keeps the identifier stack in step
// (Follow), so its Collect button knows when a level-complete screen is up.
// It is held through a handle: a destroyed stand-in reads as none.
// Main thread only.

#include <array>
#include <string>

#include "core/ui/screens/screen.h"
#include "engine/ref.h"
#include "game/screens/screen_id.h"

class NoScreensStandIn;

class GameScreenManager {
public:
    using ScreenID = ::ScreenID;

    // Indexed by the identifier's value.
    static constexpr std::array<const char*, 6> SCREEN_DIRS = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreen",
        "Prefabs/Screens/LevelSelectScreen",
    };

    static SVUserInterface::Screen* PushScreen(ScreenID screen, bool pushBehind = false);
    static SVUserInterface::Screen* ReplaceScreen(ScreenID screen, bool pushBehind = false);
    static void PopScreen();
    // "NONE" for a value outside the table.
    static std::string GetScreenDir(ScreenID screen);

    // The stand-in that follows every change of the stack; none stops it.
    static void Follow(NoScreensStandIn* standIn);
    static void Reset();

private:
    static inline Engine::Ref<NoScreensStandIn> s_follower;
};
