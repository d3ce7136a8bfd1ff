#pragma once
// PlayerCombatHandler: the burglar's combat companion, in the slot of the
// burglar's template. Here what the burglar asks of it each frame (caught,
// attacking, the locked target's look points) and its two calls from the
// burglar (Initialize, HideTakedownItem); target choice, takedowns and the
// caught sequence join it later. The target's look points are set by
// whoever chooses the target.

#include <optional>

#include "engine/component.h"
#include "engine/math.h"

class Player;
class PlayerFollower;

class PlayerCombatHandler : public Engine::Component {
public:
    // Where the burglar looks at a locked enemy: its half-height position turns
    // the body, its head position pitches the camera.
    struct LookTarget {
        Engine::Vector3 halfHeightPos{0.0f};
        Engine::Vector3 headPos{0.0f};
    };

    // Equips the current takedown item (a stage starts or a taser was earned).
    void Initialize(Player* player, PlayerFollower* follower) {
        (void)player;
        (void)follower;
        ++m_initializeCount;
    }
    int InitializeCount() const { return m_initializeCount; }
    void HideTakedownItem() { m_takedownItemHidden = true; }
    bool TakedownItemHidden() const { return m_takedownItemHidden; }

    bool IsCaught() const { return m_caught; }
    void SetCaught(bool caught) { m_caught = caught; }
    bool IsAttacking() const { return m_attacking; }
    void SetAttacking(bool attacking) { m_attacking = attacking; }
    bool HasTarget() const { return m_target.has_value(); }
    const std::optional<LookTarget>& Target() const { return m_target; }
    void SetTarget(std::optional<LookTarget> target) { m_target = target; }
    // The locked target is the guard that caught the burglar.
    bool WasCaughtByClosestGuard() const { return m_caught && m_caughtByTarget && m_target.has_value(); }
    void SetCaughtByTarget(bool caughtByTarget) { m_caughtByTarget = caughtByTarget; }

private:
    std::optional<LookTarget> m_target;
    bool m_caught = false;
    bool m_caughtByTarget = false;
    bool m_attacking = false;
    bool m_takedownItemHidden = false;
    int m_initializeCount = 0;
};
