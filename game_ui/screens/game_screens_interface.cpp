#include "game_ui/screens/game_screens_interface.h"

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
