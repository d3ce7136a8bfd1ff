#pragma once
// Fixture of the game manager's tests: the real save-data and settings
// modules (the settings document is the test's to change), a game manager
// made from code, and small helpers to stand up a burglar, enemies and walls.

#include <string>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/transform.h"
#include "game/enemies/enemy.h"
#include "game/managers/game_manager.h"
#include "game/player/player.h"
#include "game/player/player_follower.h"
#include "tests/game/difficulty/difficulty_fixture.h"

namespace GameManagerTest {

class GameManagerTest : public DifficultyTest::GameModulesTest {
protected:
    // A game manager on its own object with a camera rig, fields set before it wakes.
    GameManager* MakeManager() {
        Engine::GameObject* object = Engine::GameObject::Create("GameManager");
        object->SetActive(false);
        auto* manager = object->AddComponent<GameManager>();
        Engine::GameObject* rig = Engine::GameObject::Create("PlayerFollower", object->GetTransform());
        manager->SetPlayerFollower(rig->AddComponent<PlayerFollower>());
        manager->SetCaughtAmbientColors(CAUGHT_SKY, CAUGHT_EQUATOR);
        object->SetActive(true);
        return manager;
    }

    // A burglar standing at `position`, set up and registered through the manager.
    Player* MakePlayer(GameManager* manager, const Engine::Vector3& position = Engine::Vector3(0.0f)) {
        Engine::GameObject* object = Engine::GameObject::Create("Player");
        object->GetTransform()->SetPosition(position);
        auto* player = object->AddComponent<Player>();
        player->Setup();
        manager->RegisterPlayerToFollower(player);
        return player;
    }

    static Enemy* MakeEnemy(const Engine::Vector3& position, float lockOnRadius, bool hasToBeKilled = true) {
        Engine::GameObject* object = Engine::GameObject::Create("Guard");
        object->SetActive(false);
        auto* enemy = object->AddComponent<Enemy>();
        EnemyData data;
        data.enemyLockOnRadius = lockOnRadius;
        enemy->SetEnemyData(data);
        enemy->SetHasToBeKilled(hasToBeKilled);
        object->GetTransform()->SetPosition(position);
        object->SetActive(true);
        return enemy;
    }

    // A static box of the given size centred at `centre`, on the default layer.
    static Engine::GameObject* MakeWall(const Engine::Vector3& centre, const Engine::Vector3& size) {
        Engine::GameObject* wall = Engine::GameObject::Create("Wall");
        wall->GetTransform()->SetPosition(centre);
        wall->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return wall;
    }

    static constexpr Engine::Color CAUGHT_SKY{0.8f, 0.0f, 0.0f, 1.0f};
    static constexpr Engine::Color CAUGHT_EQUATOR{0.0f, 0.0f, 0.8f, 1.0f};
};

}  // namespace GameManagerTest
