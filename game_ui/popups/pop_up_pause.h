#pragma once
// PopUpPause: shown by the game screen when the application goes to the
// background. While it exists the engine's time scale is 0 (scaled time,
// physics and scaled animations stand still); its continue button
// ("OnContinuePressed") closes it, and its destruction sets the time scale
// to 1, whatever it was before the pause. Its template's animator runs in
// unscaled time, so that its own outro plays while the game stands still.

#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"

class PopUpPause : public SVUserInterface::PopUpBase {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<PopUpPause>;
    static const Buttons::Entry BUTTON_HANDLERS[1];
    static constexpr const char* RESOURCE_PATH = "Prefabs/PopUps/PopUpPause";

    // A pause pop-up exists.
    static bool IsShowing() { return s_isShowing; }
    static void Reset() { s_isShowing = false; }

    void OnContinuePressed();
    Buttons& GetButtons() { return m_buttons; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    Buttons m_buttons;
    static inline bool s_isShowing = false;
};
