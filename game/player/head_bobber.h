#pragma once
// HeadBobber: bobs the camera (its own object) up and down while the burglar
// walks, by a fixed step of the wave per frame scaled by the smoothed frame
// time and by the strength of the drag input, and sounds a footstep once per
// wave. Still, the camera rests at its mid point.
//
// Lifetime rule: the burglar is held through a handle; none once it is gone.

#include "engine/component.h"
#include "engine/ref.h"

class Player;

class HeadBobber : public Engine::Component {
public:
    void Initialise(Player* player);
    void SetMidPoint(float midPoint) { m_midPoint = midPoint; }
    float MidPoint() const { return m_midPoint; }
    void SetBobbing(float speed, float amount) {
        m_bobbingSpeed = speed;
        m_bobbingAmount = amount;
    }
    float WaveTimer() const { return m_waveTimer; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    float m_waveTimer = 0.0f;
    float m_bobbingSpeed = 0.28f;
    float m_bobbingAmount = 0.3f;
    float m_midPoint = 0.0f;
    Engine::Ref<Player> m_player;
    float m_horizontal = 0.0f;
    float m_vertical = 0.0f;
};
