#pragma once
// GameOverScreen: a screen no step of the game's flow opens; its button
// ("ResetGame") puts the start screen in its place.

#include "core/ui/popups/pop_up_button_bindings.h"
#include "core/ui/screens/screen.h"

class GameOverScreen : public SVUserInterface::Screen {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<GameOverScreen>;
    static const Buttons::Entry BUTTON_HANDLERS[1];

    void ResetGame();
    Buttons& GetButtons() { return m_buttons; }

protected:
    void OnCloned(const Engine::CloneMap& map) override;

private:
    Buttons m_buttons;
};
