/*
 * On waking, connects the button of the same object to OnPress, which shows the settings pop-up
 * and hands it back.
 */
#include "core/ui/widgets/settings_button.h"

#include "core/ui/popups/pop_up_settings.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/button.h"

namespace SVCore::UI {

void SettingsButton::Awake() {
    Engine::Button* button = GetGameObject()->GetComponent<Engine::Button>();
    if (!button) return;
    // Capturing a handle means a press after this component is gone finds nothing.
    const Engine::Ref<SettingsButton> self(this);
    button->AddListener([self] {
        if (SettingsButton* settingsButton = self.Get()) settingsButton->OnPress();
    });
}

PopUpSettings* SettingsButton::OnPress() {
    return SVUserInterface::PopUpBase::ShowPopup<PopUpSettings>(PopUpSettings::RESOURCE_PATH);
}

}  // namespace SVCore::UI
