#pragma once
// Holds the player while the device is offline: about once per second of game
// time it asks whether the device is online again and then closes itself. The
// back button does not close it. Its template's retry button
// ("OnRetryPressed") asks at once.

#include <string_view>

#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"

namespace SVCore::UI {

class PopUpForceConnection : public SVUserInterface::PopUpBase {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<PopUpForceConnection>;
    static const Buttons::Entry BUTTON_HANDLERS[1];
    static constexpr float CHECK_TIME = 1.0f;
    bool AllowHardBackButtonPress() const override { return false; }

    // Closes the pop-up when the device is online now; otherwise it stays and
    // the next check comes a full CHECK_TIME later.
    void OnRetryPressed();
    // Binds a template's button to the handler of that name; false for another name.
    bool BindButton(std::string_view handlerName, Engine::Button* button) {
        return m_buttons.Bind(*this, BUTTON_HANDLERS, handlerName, button);
    }
    Buttons& GetButtons() { return m_buttons; }

protected:
    void Update() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    // Closes when online; the timer starts again either way.
    void Check();

    float m_timer = CHECK_TIME;
    Buttons m_buttons;
};

}  // namespace SVCore::UI
