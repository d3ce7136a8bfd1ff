/*
 * Places the joystick under a fresh press and hides it again on release, while the knob follows
 * the drag offsets published by events. Awake finds the canvas and subscribes; after that Update
 * handles presses and releases, and the event handlers move the knob or flip m_allowInput. That
 * flag gates only new presses, so a release is handled even while input is blocked.
 */
#include "game/player/on_screen_joystick.h"

#include "core/helpers/canvas_positioning_extensions.h"
#include "core/ui/screens/screen_manager.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/event_system.h"
#include "game/events/gameplay_events.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/gameplay_settings.h"

bool OnScreenJoystick::SettingOn() {
    const auto document = Stelvo::GetGameSettings();
    return document && document->gameplaySettings && document->gameplaySettings->onScreenJoystick;
}

void OnScreenJoystick::Awake() {
    // Deactivating the object does not end Awake: the subscriptions below are still made, and
    // Update reads the setting again at each press.
    if (!SettingOn()) GetGameObject()->SetActive(false);
    if (auto* screens = SVUserInterface::ScreenManager::Instance()) m_canvas = screens->GetCanvas();
    m_onInput = SVCore::Events::EventSubscription(GameplayEvents::InputChanged, this, &OnScreenJoystick::UpdateInput);
    m_onCaught = SVCore::Events::EventSubscription(GameplayEvents::PlayerCaughtEvent, [this](const std::string&) {
        m_allowInput = false;
        Show(false);
    });
    // Lifting the block does not show the joystick; it stays hidden until the next press.
    m_onRestarted = SVCore::Events::EventSubscription(GameplayEvents::RestartedGame, [this] { m_allowInput = true; });
    m_onBribed = SVCore::Events::EventSubscription(GameplayEvents::PlayerBribed, [this] { m_allowInput = true; });
    Show(false);
}

void OnScreenJoystick::OnDestroy() {
    // The handlers hold a plain this, so they must be released before the component goes.
    m_onInput.Reset();
    m_onCaught.Reset();
    m_onRestarted.Reset();
    m_onBribed.Reset();
}

void OnScreenJoystick::Show(bool show) {
    if (Engine::RectTransform* background = m_background.Get()) background->GetGameObject()->SetActive(show);
    if (Engine::RectTransform* knob = m_knob.Get()) knob->GetGameObject()->SetActive(show);
}

bool OnScreenJoystick::IsShown() const {
    Engine::RectTransform* background = m_background.Get();
    return background && background->GetGameObject()->ActiveSelf();
}

void OnScreenJoystick::UpdateInput(const Engine::Vector3& offset) {
    if (Engine::RectTransform* knob = m_knob.Get()) knob->GetTransform()->SetLocalPosition(offset * m_strength);
}

bool OnScreenJoystick::NoUISelected() {
    const Engine::EventSystem* events = Engine::EventSystem::Current();
    // Without an event system nothing can be selected, so the press is accepted.
    return !events || events->CurrentSelectedGameObject() == nullptr;
}

void OnScreenJoystick::Update() {
    if (NoUISelected() && Engine::Input::GetPointerDown() && SettingOn() && m_allowInput) {
        const Engine::Vector2 at = Engine::Input::PointerPosition();
        Engine::Canvas* canvas = m_canvas.Get();
        // Falls back to the nearest canvas above this object when the screen manager gave none or
        // its canvas is gone.
        if (!canvas) canvas = GetGameObject()->GetComponentInParent<Engine::Canvas>();
        const Engine::Vector3 local =
            SVCore::Utils::CanvasPositioningExtensions::ScreenToCanvasPosition(canvas, Engine::Vector3(at.x, at.y, 0.0f));
        // The canvas point in world space: the canvas's own transform places it.
        Engine::Vector3 world = local;
        if (canvas) world = canvas->GetTransform()->TransformPoint(local);
        GetTransform()->SetPosition(world);
        Show(true);
    }
    if (Engine::Input::GetPointerUp()) {
        // Recentres the knob so that the next press does not open with the old deflection.
        if (Engine::RectTransform* knob = m_knob.Get()) knob->GetTransform()->SetLocalPosition(Engine::Vector3(0.0f));
        Show(false);
    }
}
