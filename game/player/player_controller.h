#pragma once
// PlayerController: the touch drag controller on the burglar's object. The
// offset of finger 0 from where it went down, scaled by the sensitivities and
// clamped to FOLLOW_DISTANCE, is the movement input: upward drags forward,
// sideways drags strafe. Each physics step of a drag outside the dead zone it
// publishes the input (GameplayEvents::InputChanged) and drives its
// IControllable. A drag starts only while movement is allowed (the game
// screen is up, no user-interface element is selected, the stun-gun hint is
// not showing) and ends only when the finger lifts.
//
// Lifetime rule: the controllable is the burglar on the same object (it dies
// with the controller); anything else registered must outlive the controller.

#include "engine/component.h"
#include "engine/math.h"

class IControllable;

class PlayerController : public Engine::Component {
public:
    static constexpr float MOVEMENT_DEADZONE = 0.2f;
    static constexpr float CONTROL_SENSITIVITY_MULTI = 0.001f;

    void RegisterControllable(IControllable* controllable) { m_controllable = controllable; }
    bool AllowMovement() const;
    bool IsDragging() const { return m_mouseDown; }
    bool IsMovingOutsideDeadZone() const { return m_moving; }
    float FollowDistance() const { return FOLLOW_DISTANCE; }

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void BeginDrag();

    IControllable* m_controllable = nullptr;
    bool m_mouseDown = false;
    Engine::Vector3 m_initialMousePress{0.0f};
    float FOLLOW_DISTANCE = 1.2f;
    bool m_moving = false;
    float m_forwardMovement = 0.0f;
    float m_strafeMovement = 0.0f;
};
