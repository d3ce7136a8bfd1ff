#pragma once
// IControllable: what the touch drag controller drives (the burglar).

#include "engine/math.h"

class IControllable {
public:
    virtual ~IControllable() = default;
    // x: sideways input, y: 0, z: forward input; every physics step while the finger is outside the dead zone.
    virtual void ControlChanged(const Engine::Vector3& offset) = 0;
    // The finger was lifted.
    virtual void ControlStop() = 0;
    // A drag began.
    virtual void ControlStart() = 0;
};
