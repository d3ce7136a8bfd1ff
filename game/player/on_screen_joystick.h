#pragma once
// OnScreenJoystick: an optional widget of the game canvas that draws a
// joystick where the finger went down and moves its knob with the published
// drag input (GameplayEvents::InputChanged). It is active only with the
// setting gameplaySettings.onScreenJoystick; a catch hides and blocks it until
// the stage restarts or a bribe succeeds. It reads the engine's pointer
// directly, not the gated input.
//
// Lifetime rule: background, knob and canvas are held through handles.

#include "core/events/event_subscription.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

class OnScreenJoystick : public Engine::Component {
public:
    void SetParts(Engine::RectTransform* background, Engine::RectTransform* knob, float strength) {
        m_background = background;
        m_knob = knob;
        m_strength = strength;
    }
    void Show(bool show);
    void UpdateInput(const Engine::Vector3& offset);
    static bool NoUISelected();
    bool AllowsInput() const { return m_allowInput; }
    bool IsShown() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool SettingOn();

    Engine::Ref<Engine::RectTransform> m_background;
    Engine::Ref<Engine::RectTransform> m_knob;
    float m_strength = 0.0f;
    Engine::Ref<Engine::Canvas> m_canvas;
    bool m_allowInput = true;
    SVCore::Events::EventSubscription m_onInput;
    SVCore::Events::EventSubscription m_onCaught;
    SVCore::Events::EventSubscription m_onRestarted;
    SVCore::Events::EventSubscription m_onBribed;
};
