/*
 * Update caches the burglar's drag input, and LateUpdate turns it into this frame's height on the
 * object's local position, leaving local x and z alone.
 */
#include "game/player/head_bobber.h"

#include <cmath>

#include "engine/time.h"
#include "engine/transform.h"
#include "game/player/player.h"
#include "game/screens/game_screens.h"

namespace {
constexpr float TWO_PI = 6.28318530718f;
}

void HeadBobber::Initialise(Player* player) { m_player = player; }

void HeadBobber::Update() {
    if (Player* player = m_player.Get()) {
        const Engine::Vector3 input = player->GetInputSpeeds();
        m_horizontal = input.x;
        m_vertical = input.z;
    }
}

void HeadBobber::LateUpdate() {
    Player* player = m_player.Get();
    if (!player) return;
    float height = m_midPoint;
    if (player->IsMoving()) {
        // Sampled before the timer advances, so the first moving frame gives sin(0) = 0 and starts
        // from the mid point.
        const float w = std::sin(m_waveTimer) * Engine::Time::SmoothDeltaTime();
        m_waveTimer += m_bobbingSpeed;
        if (m_waveTimer > TWO_PI) {
            // Subtracting keeps the overshoot: at 0.28 per frame, step 23 reaches 6.44 and the
            // next wave starts near 0.157.
            m_waveTimer -= TWO_PI;
            if (IGameScreens* screens = GameScreens::Get()) screens->PlayFootstepCue();
        }
        if (w != 0.0f)
            height = m_midPoint +
                     w * m_bobbingAmount * Engine::Math::Clamp(std::abs(m_horizontal) + std::abs(m_vertical), 0.0f, 1.0f);
    } else {
        m_waveTimer = 0.0f;
    }
    Engine::Transform* t = GetTransform();
    Engine::Vector3 local = t->LocalPosition();
    local.y = height;
    t->SetLocalPosition(local);
}
