#pragma once
// TreasureBase: the base component of a stage's treasure, which the game
// manager holds as the current stage's treasure. Here what the burglar asks
// of it each frame to face it: whether a position is within its lock-on
// distance, and where its visible treasure is.
//
// Lifetime rule: the visible treasure is a child in the treasure's own tree,
// held through a handle; without one the treasure's own position stands in.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/transform.h"

class TreasureBase : public Engine::Component {
public:
    void SetLockOnDistance(float distance) { m_lockOnDistance = distance; }
    float LockOnDistance() const { return m_lockOnDistance; }
    void SetTreasureVisual(Engine::Transform* visual) { m_treasureVisual = visual; }

    // The position of the visible treasure.
    Engine::Vector3 TreasurePos() const {
        if (Engine::Transform* visual = m_treasureVisual.Get()) return visual->Position();
        return GetTransform()->Position();
    }
    // The distance from `playerPos` to the treasure's root is at most the lock-on distance.
    bool CloseEnoughToLockOn(const Engine::Vector3& playerPos) const {
        return glm::distance(playerPos, GetTransform()->Position()) <= m_lockOnDistance;
    }

private:
    float m_lockOnDistance = 0.0f;
    Engine::Ref<Engine::Transform> m_treasureVisual;
};
