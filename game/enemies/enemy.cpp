/*
 * Ties an enemy's place in the registry to its lifetime, and skips that step when no registry is
 * installed.
 */
#include "game/enemies/enemy.h"

#include "game/enemies/enemy_registry.h"

void Enemy::Awake() { m_initialised = false; }

void Enemy::Start() {
    if (m_hasToBeKilled)
        if (IEnemyRegistry* registry = EnemyRegistry::Get()) registry->RegisterEnemy(this);
    m_initialised = true;
}

void Enemy::OnDestroy() {
    if (IEnemyRegistry* registry = EnemyRegistry::Get()) registry->UnregisterEnemy(this);
}
