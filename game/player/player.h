#pragma once
// Player: the component on the burglar's template object. The level manager
// creates one burglar per generated stage, places it on the stage's spawn
// point and calls Setup. Here only that step; movement, looks and the
// character's animation states join it later.

#include "engine/component.h"

class Player : public Engine::Component {
public:
    // Makes the burglar ready for play; once.
    void Setup() { m_isInitialised = true; }
    bool IsInitialised() const { return m_isInitialised; }

private:
    bool m_isInitialised = false;
};
