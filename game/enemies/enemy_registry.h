#pragma once
// IEnemyRegistry: where an enemy announces itself as a takedown target when it
// starts and takes itself off when it is destroyed. The game manager
// implements it and installs itself (EnemyRegistry::Install) when it
// initialises; enemies reach it only through EnemyRegistry::Get(), so this
// folder never includes the manager's.

#include "core/handles/installed_handle.h"

class Enemy;

class IEnemyRegistry {
public:
    virtual ~IEnemyRegistry() = default;
    virtual void RegisterEnemy(Enemy* enemy) = 0;
    virtual void UnregisterEnemy(Enemy* enemy) = 0;
};

using EnemyRegistry = SVCore::InstalledHandle<IEnemyRegistry>;
