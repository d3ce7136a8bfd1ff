#pragma once
// The game's layer names; scene files use them by name and the packaged list
// (assets/Settings/ProjectLayers.json) gives each its number.

struct Layers {
    static constexpr const char* DEFAULT = "Default";
    static constexpr const char* CHARACTERS = "Characters";
    static constexpr const char* ENVIRONMENT = "Environment";
    static constexpr const char* ENVIRONMENT_NO_RAGDOLL = "Environment_NonRagdoll";
    static constexpr const char* TRIGGERS = "Triggers";
    static constexpr const char* RAGDOLL = "Ragdoll";
    static constexpr const char* OBSTACLE_TRIGGER = "ObstacleTrigger";
    static constexpr const char* DROPPABLE = "Droppable";
    static constexpr const char* GLASS = "Glass";
};
