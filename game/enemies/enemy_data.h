#pragma once
// EnemyData: the perception tuning of one enemy, set on the enemy in its level
// scene. A value record; readers get a copy.

#include <cstdint>

struct EnemyData {
    // Full opening angle of the vision cone, degrees.
    float enemyDetectionFOV = 0.0f;
    // Reach of the vision cone, world units (horizontal distance).
    float enemyDetectionRange = 0.0f;
    // Base reaction time between first sight and the catch, milliseconds.
    int64_t enemyDetectionTimeMs = 0;
    // Radius within which the burglar's combat handler may lock on to this enemy.
    float enemyLockOnRadius = 0.0f;
};
