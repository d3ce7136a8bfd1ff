#include "game_ui/screens/game_screens_interface.h"

#include "core/ui/screens/screen_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "game/no_screens_stand_in.h"
#include "game_ui/screens/game_screen.h"
#include "game_ui/screens/game_screen_manager.h"

void GameScreensInterface::Awake() {
    Engine::Canvas* canvas = GetGameObject()->GetComponent<Engine::Canvas>();
    if (!canvas) Engine::Log::Error("GameScreensInterface: no canvas on its object; no screen can be shown");
    if (auto* screens = SVUserInterface::ScreenManager::Instance()) screens->SetRootCanvas(canvas);
    GameScreens::Install(this);
    GameScreenManager::Follow(m_standIn.Get());
}

void GameScreensInterface::OnDestroy() { GameScreenManager::Follow(nullptr); }

void GameScreensInterface::PushScreen(ScreenID screen) { GameScreenManager::PushScreen(screen); }

void GameScreensInterface::ReplaceScreen(ScreenID screen) { GameScreenManager::ReplaceScreen(screen); }

void GameScreensInterface::PopScreen() { GameScreenManager::PopScreen(); }

bool GameScreensInterface::IsGameScreenActive() const { return GameScreen::IsActive(); }
