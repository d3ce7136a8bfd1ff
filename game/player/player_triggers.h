#pragma once
// What the burglar asks of the stage's volumes by their tag: a turning volume
// ("RotationTrigger") answers a new facing through a callback, possibly later;
// an interactable volume ("GenericTrigger", e.g. a crouch zone) hears the
// burglar enter and leave. The props of the stage implement these.

#include <functional>

#include "engine/math.h"

class Player;

class IRotationTrigger {
public:
    virtual ~IRotationTrigger() = default;
    virtual void GetNewFacingDirection(const Engine::Vector3& currentLookDir, bool hasTarget,
                                       std::function<void(const Engine::Vector3&)> newFacing) = 0;
};

class IInteractableTrigger {
public:
    virtual ~IInteractableTrigger() = default;
    virtual void OnEnter(Player* player) = 0;
    virtual void OnExit(Player* player) = 0;
};
