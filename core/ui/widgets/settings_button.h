#pragma once
// The settings button of the game's screens: a press (of the button on the
// same object, or OnPress called directly) shows the settings pop-up from its
// packaged template, without a closed callback.

#include "engine/component.h"

namespace SVCore::UI {

class PopUpSettings;

class SettingsButton : public Engine::Component {
public:
    // The pop-up shown, or none when it could not be shown (no template, no canvas).
    PopUpSettings* OnPress();

protected:
    void Awake() override;
};

}  // namespace SVCore::UI
