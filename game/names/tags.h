#pragma once
// The game's tag names; scene files use them and the trigger tests select by them.

struct Tags {
    static constexpr const char* SNAP_TRIGGER = "SnapTrigger";
    static constexpr const char* ROTATION_TRIGGER = "RotationTrigger";
    static constexpr const char* PLAYER = "Player";
    static constexpr const char* OBSTACLE_TRIGGER = "ObstacleTrigger";
    static constexpr const char* TREASURE = "Treasure";
    static constexpr const char* LOOK_AT_TRIGGER = "LookAtTrigger";
    static constexpr const char* GENERIC_TRIGGER = "GenericTrigger";
    static constexpr const char* DROPPABLE = "Droppable";
};
