/*
 * Turns presses in the settings pop-up into calls on the audio, haptics, mail and link services.
 * Buttons reach their handlers through a table of names, and m_awake tells the binding helper
 * whether a new binding should listen now or wait for Awake. Start puts the switches into their
 * resting looks; later presses flip the service, read its state back and slide the switch. A
 * service the facade does not supply turns its step into nothing.
 */
#include "core/ui/popups/pop_up_settings.h"

#include <utility>

#include "core/audio/audio_manager.h"
#include "core/device/application.h"
#include "core/facade/kestrun.h"
#include "core/text/composite_format.h"
#include "core/text/percent_encoding.h"
#include "core/text/text_encoding.h"
#include "core/ui/widgets/settings_links.h"
#include "core/ui/ui_animator.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "platform/net/link_opener.h"
#include "platform/net/reachability.h"

namespace SVCore::UI {

namespace {
// Templates refer to handlers by these strings, so a renamed method must keep its string or
// existing templates no longer bind.
constexpr PopUpSettings::Buttons::Entry HANDLERS[] = {
    {"OnSoundTogglePressed", &PopUpSettings::OnSoundTogglePressed},
    {"OnHapticTogglePressed", &PopUpSettings::OnHapticTogglePressed},
    {"OnEmailPressed", &PopUpSettings::OnEmailPressed},
    {"OnPrivacyPolicyPressed", &PopUpSettings::OnPrivacyPolicyPressed},
    {"OnClosePressed", &PopUpSettings::OnClosePressed},
};

// Without a localisation service the result is empty, so callers get a text either way and need no
// null check.
std::string Localised(std::string_view key) {
    auto* localisation = Kestrun::Localisation();
    return localisation ? localisation->GetLocalisedString(key) : std::string();
}

void SendToggled(const char* eventName, bool on) {
    if (auto* analytics = Kestrun::Analytics())
        analytics->SendEvent(eventName, PopUpSettings::PARAM_STATUS, Utils::JsonValue(on ? "on" : "off"));
}
}  // namespace

bool PopUpSettings::BindButton(std::string_view handlerName, Engine::Button* button) {
    return m_buttons.Bind(*this, HANDLERS, handlerName, button, m_awake);
}

void PopUpSettings::BindButtons(const nlohmann::json& fields, const Engine::PrefabContext& ctx) {
    m_buttons.BindFields(*this, HANDLERS, fields, ctx, m_awake);
}

void PopUpSettings::Awake() {
    PopUpBase::Awake();
    // Later binds pass true and listen on their own; the ones made before this point are attached
    // by ListenAll.
    m_awake = true;
    m_buttons.ListenAll(*this);
}

void PopUpSettings::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    m_soundToggle = map.Map(m_soundToggle.Get());
    m_hapticToggleGroup = map.Map(m_hapticToggleGroup.Get());
    m_hapticToggle = map.Map(m_hapticToggle.Get());
    // The copy has not woken yet, even when the original had.
    m_awake = false;
    // A copied button carries the original's listener: the copy listens anew at its Awake.
    m_buttons.OnCloned(*this, map, false);
}

void PopUpSettings::Start() {
    PopUpBase::Start();
    ConfigureSound();
    ConfigureHaptic();
    if (auto* analytics = Kestrun::Analytics()) analytics->SendEvent(EVENT_SETTINGS_PRESSED);
    PlayButtonSound(true);
}

void PopUpSettings::ConfigureSound() {
    auto* audio = Kestrun::Audio();
    if (!audio) return;
    PlaySwitchLook(m_soundToggle.Get(), audio->SFXEnabled(), false);
}

void PopUpSettings::ConfigureHaptic() {
    auto* haptics = Kestrun::Haptics();
    const bool supported = haptics && haptics->GetSupported();
    // The group is switched before the check below, because a switch inside a hidden group is not
    // active in the hierarchy and PlayAnimation would ignore it.
    if (Engine::GameObject* group = m_hapticToggleGroup.Get()) group->SetActive(supported);
    SVUserInterface::UIAnimator* toggle = m_hapticToggle.Get();
    if (!supported || !toggle || !toggle->GetGameObject()->ActiveInHierarchy()) return;
    PlaySwitchLook(toggle, haptics->GetEnabled(), false);
}

void PopUpSettings::OnSoundTogglePressed() {
    auto* audio = Kestrun::Audio();
    if (!audio) return;
    audio->SetSFXEnabled(!audio->SFXEnabled());
    // The state is read back rather than assumed, so the event, look and sound all follow what the
    // audio service really holds.
    const bool on = audio->SFXEnabled();
    SendToggled(EVENT_SOUND_TOGGLED, on);
    PlaySwitchLook(m_soundToggle.Get(), on, true);
    PlayButtonSound(on);
}

void PopUpSettings::OnHapticTogglePressed() {
    auto* haptics = Kestrun::Haptics();
    if (!haptics) return;
    haptics->SetEnabled(!haptics->GetEnabled());
    const bool on = haptics->GetEnabled();
    PlaySwitchLook(m_hapticToggle.Get(), on, true);
    PlayButtonSound(on);
    SendToggled(EVENT_HAPTIC_TOGGLED, on);
}

void PopUpSettings::OnEmailPressed() {
    if (Platform::Reachability::IsReachable()) {
        // A mail that could not be composed sounds as a refusal.
        PlayButtonSound(CreateEmail());
        return;
    }
    if (auto* core = Kestrun::Core()) core->ShowPopUpInfo({}, "");
    PlayButtonSound(false);
}

bool PopUpSettings::CreateEmail() {
    // The support address is a localised text: used as it stands, but only
    // when it is one plain address, so no text can add recipients or fields.
    const std::string recipient = Localised(KEY_EMAIL_RECIPIENT);
    if (!Platform::LinkOpener::IsSingleMailAddress(recipient)) {
        Engine::Log::Warning("Settings support mail: the recipient text is not one mail address; no mail composed");
        return false;
    }
    // A missing server only leaves the player id empty; the mail is still composed.
    auto* server = Kestrun::Server();
    const std::string playerId = server ? server->GetPlayerID() : std::string();
    // Escaping comes after the name is inserted, so a character such as "&" in either text cannot
    // start another mail field: "A & B" becomes "A%20%26%20B".
    const std::string subject =
        MyEscapeURL(Utils::CompositeFormat::Format(Localised(KEY_EMAIL_SUBJECT), {Localised(KEY_GAME_NAME)}));
    const std::string body = MyEscapeURL(Utils::CompositeFormat::Format(Localised(KEY_EMAIL_BODY), {playerId}));
    // The opener's answer is the result, which OnEmailPressed turns into the positive or the
    // negative sound.
    return Application::OpenURL("mailto:" + recipient + "?subject=" + subject + "&body=" + body,
                                "Settings support mail");
}

// The repair must run before the escaping: once a bad byte is written as a percent sequence, it is
// plain ASCII and the repair would no longer see it.
std::string PopUpSettings::MyEscapeURL(std::string_view url) {
    return Utils::PercentEncoding::EscapeUnreserved(Utils::TextEncoding::SanitizeUtf8(url));
}

void PopUpSettings::OnPrivacyPolicyPressed() {
    // Read at the press rather than when the pop-up opens, so the current link is used; with none,
    // the press does nothing.
    const std::optional<std::string> link = SettingsLinks::Current().privacyPolicyLink;
    if (!link || link->empty()) return;
    Application::OpenURL(*link, "Settings privacy policy");
}

void PopUpSettings::OnClosePressed() { Close(); }

void PopUpSettings::PlayButtonSound(bool positive) {
    auto* audio = Kestrun::Audio();
    if (!audio) return;
    // The shared pointer keeps the list alive while its sound is handed to the audio manager.
    const std::shared_ptr<const SVAudio::AudioSoundList> sounds = audio->AudioSoundList();
    if (!sounds) return;
    audio->PlaySFX(positive ? sounds->ButtonPositive : sounds->ButtonNegative, 0, true, false, {},
                   SVAudio::AudioManager::CHANNEL_SFX, 1.0f);
}

// Sliding looks answer a press and resting looks set the opening state: on without moving gives
// "On", off with moving gives "SlideOff". The animator must have these names registered, or
// PlayAnimation ignores the call.
void PopUpSettings::PlaySwitchLook(SVUserInterface::UIAnimator* toggle, bool on, bool moving) {
    if (!toggle) return;
    toggle->PlayAnimation(moving ? (on ? ANIM_SLIDEON : ANIM_SLIDEOFF) : (on ? ANIM_ON : ANIM_OFF));
}

}  // namespace SVCore::UI
