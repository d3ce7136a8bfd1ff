// The game manager's enemy registry and the combat handler's lock-on query.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/events/event_subscription.h"
#include "engine/prefab.h"
#include "engine/runtime.h"
#include "game/game_layer.h"
#include "game/events/gameplay_events.h"
#include "tests/game/managers/game_manager_fixture.h"

namespace GameManagerTest {
namespace {

using Engine::Vector3;

// Checks how enemies enter and leave the game manager's registry and which one the lock-on query
// picks. Creating an enemy does not list it: it registers when it starts, so tests step the driver
// before they count or query. Destroying one also takes a step to show. The fixture counts the
// EnemyKilled events, which follow calls to unregister rather than changes in the list.
class EnemyRegistryTest : public GameManagerTest {
protected:
    // The manager is made before any enemy, so it is there to register with when they start.
    void SetUp() override {
        GameManagerTest::SetUp();
        manager = MakeManager();
        m_onKilled = SVCore::Events::EventSubscription(GameplayEvents::EnemyKilled, [this] { ++killed; });
    }
    GameManager* manager = nullptr;
    // Counts events, not distinct enemies: one enemy unregistered twice adds two.
    int killed = 0;

private:
    SVCore::Events::EventSubscription m_onKilled;
};

// Each enemy brings its own radius, since the query takes only a position and the reach belongs to
// the enemy.
struct LockOnCase {
    std::string name;
    struct Listed {
        Vector3 position;
        float lockOnRadius;
    };
    std::vector<Listed> enemies;
    Vector3 query;
    int expected;  // index into enemies, -1 for none
};

TEST_F(EnemyRegistryTest, LockOnPicksTheNearestEnemyWhoseOwnRadiusReaches) {
    // An enemy qualifies when its distance is strictly below its own radius, and the nearest that
    // qualifies wins. At distance 1 with radius 0.5 the first enemy fails, so the one at distance
    // 6 with radius 10 is picked, index 1. At distance 4 with radius 4 nothing is found.
    const std::vector<LockOnCase> cases = {
        {"no enemy within its own radius, though enemies exist", {{{5, 0, 0}, 4.0f}, {{0, 0, 10}, 3.0f}}, {0, 0, 0}, -1},
        {"a distance equal to the radius does not reach", {{{4, 0, 0}, 4.0f}}, {0, 0, 0}, -1},
        {"the nearer of two qualifying enemies", {{{3, 0, 0}, 10.0f}, {{0, 0, 2}, 10.0f}}, {0, 0, 0}, 1},
        {"a nearer enemy with a small radius loses to a farther one that reaches",
         {{{1, 0, 0}, 0.5f}, {{0, 0, 6}, 10.0f}},
         {0, 0, 0},
         1},
        {"the distance counts in three dimensions", {{{0, 3, 0}, 4.0f}, {{0, 0, 3.5f}, 4.0f}}, {0, 0, 0}, 0},
        {"a tie goes to the earlier registered", {{{3, 0, 0}, 5.0f}, {{-3, 0, 0}, 5.0f}}, {0, 0, 0}, 0},
        {"no enemies", {}, {0, 0, 0}, -1},
    };
    for (const LockOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Enemy*> made;
        for (const auto& e : c.enemies) made.push_back(MakeEnemy(e.position, e.lockOnRadius));
        driver.Step();  // the enemies start and register
        ASSERT_EQ(manager->GetAliveEnemyCount(), static_cast<int>(made.size()));
        // The negative index is sorted out before the cast, which would turn -1 into a huge
        // unsigned value.
        Enemy* expected = c.expected < 0 ? nullptr : made[static_cast<size_t>(c.expected)];
        EXPECT_EQ(manager->TryGetEnemyInRange(c.query), expected);
        // All cases share one manager, so the enemies must go before the next case; a leftover
        // could win its query.
        for (Enemy* enemy : made) Engine::Destroy(enemy->GetGameObject());
        driver.Step();
        ASSERT_EQ(manager->GetAliveEnemyCount(), 0);
    }
}

TEST_F(EnemyRegistryTest, AnEnemyRegistersWhenItStartsOnceAndOnlyAsATakedownTarget) {
    Enemy* guard = MakeEnemy({1, 0, 0}, 5.0f);
    // It starts in the same step as the guard, yet the count below only reaches one.
    MakeEnemy({2, 0, 0}, 5.0f, /*hasToBeKilled=*/false);
    EXPECT_EQ(manager->GetAliveEnemyCount(), 0) << "registration waits for the start";
    driver.Step();
    EXPECT_EQ(manager->GetAliveEnemyCount(), 1);
    // Registers by hand an enemy that its own start has already listed.
    manager->RegisterEnemy(guard);
    EXPECT_EQ(manager->GetAliveEnemyCount(), 1) << "listed once";
    EXPECT_EQ(manager->TryGetEnemyInRange({0, 0, 0}), guard) << "the one that need not be knocked out is no target";
}

TEST_F(EnemyRegistryTest, UnregisterRaisesEnemyKilledEveryTime) {
    Enemy* guard = MakeEnemy({1, 0, 0}, 5.0f);
    Enemy* stranger = MakeEnemy({2, 0, 0}, 5.0f, /*hasToBeKilled=*/false);
    driver.Step();
    manager->UnregisterEnemy(guard);
    EXPECT_EQ(manager->GetAliveEnemyCount(), 0);
    EXPECT_EQ(killed, 1);
    // Only the first of the three calls removes anything, but each raises the event: one for the
    // listed guard, one for the guard again, one for the stranger. Listeners cannot take the
    // number of events as the number of enemies removed.
    manager->UnregisterEnemy(guard);
    manager->UnregisterEnemy(stranger);
    EXPECT_EQ(killed, 3) << "also for an enemy not (or no longer) listed";
    EXPECT_EQ(manager->TryGetEnemyInRange({0, 0, 0}), nullptr);
}

TEST_F(EnemyRegistryTest, ADestroyedEnemyLeavesTheRegistry) {
    Enemy* guard = MakeEnemy({1, 0, 0}, 5.0f);
    // Farther away than the guard but within its own radius of 5, so the query returns it only
    // once the guard is gone.
    Enemy* other = MakeEnemy({3, 0, 0}, 5.0f);
    driver.Step();
    Engine::Destroy(guard->GetGameObject());
    driver.Step();
    EXPECT_EQ(killed, 1) << "its destruction unregisters it";
    EXPECT_EQ(manager->GetAliveEnemyCount(), 1);
    EXPECT_EQ(manager->TryGetEnemyInRange({0, 0, 0}), other);
}

TEST_F(EnemyRegistryTest, AnEnemyFromSceneDataCarriesItsRecord) {
    // Comes before the prefab is built, as the figure names its component by the type string
    // "Enemy".
    GameLayer::Install();
    // The braces decide the JSON's shape: a list made only of pairs that start with a string
    // becomes an object, and the extra level around the component makes an array with one entry.
    const auto figure = Engine::Prefab::FromJson(
        {{"name", "Guard"},
         {"components",
          {{{"type", "Enemy"},
            {"fields",
             {{"enemyData",
               {{"enemyDetectionFOV", 90.0},
                {"enemyDetectionRange", 30.5},
                {"enemyDetectionTimeMs", 1200},
                {"enemyLockOnRadius", 7.0}}}}}}}}});
    Enemy* enemy = Engine::Instantiate(*figure)->GetComponent<Enemy>();
    ASSERT_NE(enemy, nullptr);
    const EnemyData data = enemy->GetEnemyData();
    // The fractional values used here are exact in binary floating point, so plain equality holds
    // after the conversion from double to float.
    EXPECT_EQ(data.enemyDetectionFOV, 90.0f);
    EXPECT_EQ(data.enemyDetectionRange, 30.5f);
    EXPECT_EQ(data.enemyDetectionTimeMs, 1200);
    EXPECT_EQ(data.enemyLockOnRadius, 7.0f);
    EXPECT_TRUE(enemy->HasToBeKilled()) << "a takedown target unless the scene says otherwise";
    // The record is readable straight after instantiation; registration and initialisation are
    // checked only after this frame.
    driver.Step();
    EXPECT_EQ(manager->GetAliveEnemyCount(), 1);
    EXPECT_TRUE(enemy->IsInitialised());
}

}  // namespace
}  // namespace GameManagerTest
