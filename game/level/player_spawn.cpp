#include "game/level/player_spawn.h"

#include "game/level/level_manager.h"

void PlayerSpawn::Awake() {
    if (LevelManager* levels = LevelManager::Instance()) levels->RegisterPlayerSpawnpoint(this);
}
