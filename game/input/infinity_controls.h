#pragma once
// InfinityControls: a rigid-body steering alternative of the reusable game
// layer (the game does not use it). While the pointer is held, the direction
// from where it went down (in viewport points) pushes the body along the
// ground plane; optionally the object turns to face the way it is pushed.
//
// Lifetime rule: the body and the camera are held through handles.

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/ref.h"

class InfinityControls : public Engine::Component {
public:
    enum class Direction { NON_INVERT = 1, INVERT = -1 };

    void Configure(float speed, float rotationLerp, Direction direction, bool setLookAt) {
        m_speed = speed;
        m_rotationLerp = rotationLerp;
        m_direction = direction;
        m_setLookAt = setLookAt;
    }
    Engine::Vector3 GetMoveDirecrtion() const { return m_directionVec; }
    float GetSpeed() const { return m_speed; }

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    float m_speed = 10.0f;
    float m_rotationLerp = 0.5f;
    Direction m_direction = Direction::NON_INVERT;
    bool m_setLookAt = false;
    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Vector3 m_initialMousePress{0.0f};
    Engine::Vector3 m_directionVec{0.0f};
    Engine::Ref<Engine::Camera> m_camera;
};
