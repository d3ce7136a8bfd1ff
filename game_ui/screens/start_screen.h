#pragma once
// StartScreen: the screen a built stage waits behind. A tap anywhere (its
// template's full-screen button bound to "TapToStart") starts the stage,
// counts a play and pops the screen, once, and only while no pop-up is open
// and the facade lets play go on (offline with a forced connection it shows
// its own pop-up and the tap is ignored). When it starts it switches banners
// on, asks for the rating prompt from the second start screen of a run on,
// and asks for the "home" special offer.

#include <span>
#include <string_view>

#include "core/ui/popups/pop_up_button_bindings.h"
#include "core/ui/screens/screen.h"

class StartScreen : public SVUserInterface::Screen {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<StartScreen>;
    static const Buttons::Entry BUTTON_HANDLERS[1];
    static constexpr const char* SPECIAL_OFFER_LOCATION = "home";

    void TapToStart();
    void StartGame();
    bool GameStarted() const { return m_gameStarted; }
    Buttons& GetButtons() { return m_buttons; }

    // A start screen has started in this run; back to false for a new run.
    static bool Initialised() { return s_initialised; }
    static void Reset() { s_initialised = false; }

protected:
    void Start() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    bool m_gameStarted = false;
    Buttons m_buttons;
    static inline bool s_initialised = false;
};
