/*
 * Steers a rigid body from a held pointer in two stages: Update turns the drag since the press
 * into m_directionVec, and FixedUpdate spends that vector as force at the physics step. Releasing
 * the pointer zeroes the vector, which stops both the push and the turning.
 */
#include "game/input/infinity_controls.h"

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/transform.h"

using Engine::Vector3;

void InfinityControls::Awake() {
    m_body = GetGameObject()->GetComponent<Engine::Rigidbody>();
    m_camera = Engine::Camera::Main();
}

void InfinityControls::Update() {
    Engine::Camera* camera = m_camera.Get();
    const Engine::Vector2 at = Engine::Input::PointerPosition();
    const Vector3 screen(at.x, at.y, 0.0f);
    const Vector3 viewport = camera ? camera->ScreenToViewportPoint(screen) : screen;
    if (Engine::Input::GetPointerDown()) m_initialMousePress = viewport;
    if (Engine::Input::GetPointer()) {
        // Normalizing drops the drag's length, so only its direction steers. Screen up becomes
        // world +z: a drag straight up gives (0, 0, 1).
        const Vector3 d = Engine::Math::SafeNormalize(Vector3(viewport.x, viewport.y, 0.0f) -
                                                      Vector3(m_initialMousePress.x, m_initialMousePress.y, 0.0f));
        m_directionVec = Vector3(d.x, 0.0f, d.y);
    } else {
        m_directionVec = Vector3(0.0f);
    }
}

void InfinityControls::FixedUpdate() {
    if (m_directionVec == Vector3(0.0f)) return;
    // The enum's values are the factors themselves, 1 or -1, so INVERT flips both the force and
    // the facing.
    const float sign = static_cast<float>(static_cast<int>(m_direction));
    if (Engine::Rigidbody* body = m_body.Get())
        body->AddForce(m_directionVec * m_speed * sign * Engine::Time::FixedDeltaTime());
    if (m_setLookAt) {
        Vector3 look = m_directionVec * sign;
        look.y = 0.0f;
        if (Engine::Math::SafeNormalize(look) == Vector3(0.0f)) return;
        Engine::Transform* t = GetTransform();
        t->SetRotation(Engine::Math::Slerp(t->Rotation(), Engine::Math::LookRotation(look), m_rotationLerp));
    }
}
