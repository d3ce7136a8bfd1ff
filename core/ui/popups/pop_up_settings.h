#pragma once
// The settings pop-up: switches for sound effects and vibration, a support
// mail, the privacy policy and a close button (the publisher's page is a
// PublishButton inside the template). The switches belong to the audio and
// haptics modules, which apply and save them; the pop-up reads their state
// when it starts and after each press, flips them through the facade, shows
// each switch's look on its animator and reports the flips to analytics.
//
// Links leave through SVCore::Application::OpenURL, which opens only web,
// single-recipient mail and store links and logs any other. The mail's
// recipient (a localised text) must be exactly one plain address, or no mail
// is composed.
//
// Lifetime rule: the switch animators, the vibration group and the bound
// buttons are objects of the pop-up's own tree, held through handles, so a
// part the engine destroyed first reads as missing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"
#include "core/ui/ui_animator.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/ui/button.h"

namespace SVCore::UI {

class PopUpSettings : public SVUserInterface::PopUpBase {
public:
    static constexpr const char* RESOURCE_PATH = "Prefabs/Popups/PopUpSettings";
    static constexpr const char* ANIM_SLIDEON = "SlideOn";
    static constexpr const char* ANIM_SLIDEOFF = "SlideOff";
    static constexpr const char* ANIM_ON = "On";
    static constexpr const char* ANIM_OFF = "Off";

    static constexpr const char* EVENT_SETTINGS_PRESSED = "settings_pressed";
    static constexpr const char* EVENT_SOUND_TOGGLED = "sound_toggled";
    static constexpr const char* EVENT_HAPTIC_TOGGLED = "haptic_toggled";
    static constexpr const char* PARAM_STATUS = "status";

    static constexpr const char* KEY_EMAIL_RECIPIENT = "SettingsScreen.EmailRecipient";
    static constexpr const char* KEY_EMAIL_SUBJECT = "SettingsScreen.EmailSubject";
    static constexpr const char* KEY_EMAIL_BODY = "SettingsScreen.EmailBody";
    static constexpr const char* KEY_GAME_NAME = "Generic.GameName";

    void OnSoundTogglePressed();
    void OnHapticTogglePressed();
    void OnEmailPressed();
    // Composes the support mail and opens it; false when nothing was opened
    // (the recipient is not one plain address, or the opener refused it).
    bool CreateEmail();
    void OnPrivacyPolicyPressed();
    void OnClosePressed();
    void ConfigureSound();
    void ConfigureHaptic();

    // Percent-encodes the text as a URL query value in UTF-8 (bytes that are
    // not UTF-8 are first replaced by U+FFFD), a space as "%20" and a plus
    // sign as "%2B".
    static std::string MyEscapeURL(std::string_view url);

    // The template's parts.
    void SetSoundToggle(SVUserInterface::UIAnimator* toggle) { m_soundToggle = toggle; }
    void SetHapticToggleGroup(Engine::GameObject* group) { m_hapticToggleGroup = group; }
    void SetHapticToggle(SVUserInterface::UIAnimator* toggle) { m_hapticToggle = toggle; }
    // Binds a button of the template to the handler of that name
    // ("OnSoundTogglePressed", "OnHapticTogglePressed", "OnEmailPressed",
    // "OnPrivacyPolicyPressed", "OnClosePressed"); false for another name.
    // The button is pressed through the handler once the pop-up has woken.
    bool BindButton(std::string_view handlerName, Engine::Button* button);
    // Binds the template's "buttons" member, {"<handler name>": {"ref": <button id>}, ...};
    // a handler name not listed above makes the template malformed.
    void BindButtons(const nlohmann::json& fields, const Engine::PrefabContext& ctx);
    using Buttons = SVUserInterface::PopUpButtonBindings<PopUpSettings>;

protected:
    void Awake() override;
    void Start() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    static void PlayButtonSound(bool positive);
    static void PlaySwitchLook(SVUserInterface::UIAnimator* toggle, bool on, bool moving);

    Engine::Ref<SVUserInterface::UIAnimator> m_soundToggle;
    Engine::Ref<Engine::GameObject> m_hapticToggleGroup;
    Engine::Ref<SVUserInterface::UIAnimator> m_hapticToggle;
    Buttons m_buttons;
    bool m_awake = false;
};

}  // namespace SVCore::UI
