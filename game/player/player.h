#pragma once
// Player: the component on the burglar's template object. The level manager
// creates one burglar per generated stage, places it on the stage's spawn
// point and calls Setup. Here only that step and the walked distance from
// the stage start; movement, looks and the character's animation states join
// it later.

#include "engine/component.h"
#include "engine/math.h"

class Player : public Engine::Component {
public:
    // Makes the burglar ready for play; once.
    void Setup() { m_isInitialised = true; }
    bool IsInitialised() const { return m_isInitialised; }
    // Straight-line distance from where it stood when it started, as of its last frame.
    float GetDistanceTravelled() const { return m_distanceFromStart; }

protected:
    void Start() override;
    void Update() override;

private:
    bool m_isInitialised = false;
    Engine::Vector3 m_startPos{0.0f};
    float m_distanceFromStart = 0.0f;
};
