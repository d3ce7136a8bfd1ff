#include "game/player/player_controller.h"

#include "core/input/sv_input.h"
#include "engine/input.h"
#include "engine/ui/event_system.h"
#include "game/events/gameplay_events.h"
#include "game/player/i_controllable.h"
#include "game/screens/game_screens.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/player_settings.h"

using Engine::Vector3;

void PlayerController::Start() {
    if (const auto document = Stelvo::GetGameSettings())
        if (document->playerSettings) {
            m_forwardMovement = document->playerSettings->forwardMovementSensitivity;
            m_strafeMovement = document->playerSettings->strafeMovementSensitivity;
        }
}

bool PlayerController::AllowMovement() const {
    const IGameScreens* screens = GameScreens::Get();
    if (!screens || !screens->IsGameScreenActive() || screens->IsStunGunHintShowing()) return false;
    const Engine::EventSystem* events = Engine::EventSystem::Current();
    return !events || events->CurrentSelectedGameObject() == nullptr;
}

void PlayerController::BeginDrag() {
    m_mouseDown = true;
    if (m_controllable) m_controllable->ControlStart();
    const Engine::Vector2 at = Engine::Input::PointerPosition();
    m_initialMousePress = Vector3(at.x, at.y, 0.0f);
}

void PlayerController::Update() {
    using SVCore::Input::SVInput;
    if (SVInput::GetMouseButtonDown(0) && AllowMovement()) BeginDrag();
    // A finger that went down while movement was not allowed starts from where it is.
    if (SVInput::GetMouseButton(0) && AllowMovement() && !m_mouseDown) BeginDrag();
    // The lift ends the drag whatever else holds. The gated input hides it
    // behind a pop-up, so the engine's own pointer is asked as well: a drag
    // never outlives its finger.
    const bool lifted = SVInput::GetMouseButtonUp(0) || (m_mouseDown && !Engine::Input::GetMouseButton(0));
    if (lifted) {
        m_mouseDown = false;
        m_moving = false;
        if (m_controllable) m_controllable->ControlStop();
    }
}

void PlayerController::FixedUpdate() {
    if (!m_mouseDown) return;
    const Engine::Vector2 at = Engine::Input::PointerPosition();
    const Vector3 d = Vector3(at.x, at.y, 0.0f) - m_initialMousePress;
    Vector3 v = Vector3(d.x * m_strafeMovement, d.y * m_forwardMovement, d.z) * CONTROL_SENSITIVITY_MULTI;
    m_moving = glm::length(v) > MOVEMENT_DEADZONE * CONTROL_SENSITIVITY_MULTI;
    // Inside the dead zone the burglar keeps the velocity of its last step.
    if (!m_moving) return;
    if (glm::length(v) > FOLLOW_DISTANCE) v = glm::normalize(v) * FOLLOW_DISTANCE;
    GameplayEvents::SendInputChanged(v);
    if (m_controllable) m_controllable->ControlChanged(Vector3(v.x, 0.0f, v.y));
}
