#include "game/level/player_spawn.h"

#include "engine/runtime.h"
#include "game/level/level_manager.h"

void PlayerSpawn::Awake() {
    // Only a level manager that exists takes it: a piece loaded without one (a tool, a bench) starts none.
    if (LevelManager* levels = Engine::FindObjectOfType<LevelManager>()) levels->RegisterPlayerSpawnpoint(this);
}
