/*
 * Ties its one button to a handler that replaces this screen, and passes the clone map to the
 * button bindings after the base class.
 */
#include "game_ui/screens/game_over_screen.h"

#include "game_ui/screens/game_screen_manager.h"

const GameOverScreen::Buttons::Entry GameOverScreen::BUTTON_HANDLERS[1] = {
    {"ResetGame", &GameOverScreen::ResetGame},
};

void GameOverScreen::ResetGame() { GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN); }

void GameOverScreen::OnCloned(const Engine::CloneMap& map) {
    Screen::OnCloned(map);
    m_buttons.OnCloned(*this, map);
}
