#include "game_ui/screens/game_screens_interface.h"

#include <string_view>

#include "core/ui/screens/screen_manager.h"
#include "engine/game_object.h"
#include "game/no_screens_stand_in.h"
#include "game_ui/screens/game_screen.h"
#include "game_ui/screens/game_screen_manager.h"

void GameScreensInterface::Awake() {
    GameScreens::Install(this);
    GameScreenManager::Follow(m_standIn.Get());
}

void GameScreensInterface::OnDestroy() { GameScreenManager::Follow(nullptr); }

void GameScreensInterface::PushScreen(ScreenID screen) { GameScreenManager::PushScreen(screen); }

void GameScreensInterface::ReplaceScreen(ScreenID screen) { GameScreenManager::ReplaceScreen(screen); }

void GameScreensInterface::PopScreen() { GameScreenManager::PopScreen(); }

bool GameScreensInterface::IsGameScreenActive() const { return GameScreen::IsActive(); }

ScreenID GameScreensInterface::TopScreen() const {
    auto* manager = SVUserInterface::ScreenManager::Instance();
    SVUserInterface::Screen* top = manager ? manager->GetCurrentScreen() : nullptr;
    if (!top) return ScreenID::NONE;
    // Screens keep the name of the prefab they were made from.
    const std::string& name = top->GetGameObject()->Name();
    // Starts at 1 because slot 0 is no path. The part after the last slash is compared:
    // "Prefabs/Screens/GameScreen" gives "GameScreen", so a top object of that name answers
    // identifier 2. Renaming a screen's object would make it read as NONE.
    for (std::size_t i = 1; i < GameScreenManager::SCREEN_DIRS.size(); ++i) {
        const std::string_view dir = GameScreenManager::SCREEN_DIRS[i];
        if (dir.substr(dir.rfind('/') + 1) == name) return static_cast<ScreenID>(i);
    }
    return ScreenID::NONE;
}
