// The police figures placed around a caught burglar, in a small physics scene:
// the burglar at (0, 2, 0) facing +x (so behind is -x, left is +z, right is -z)
// and walls standing 10 units away in the blocked directions.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "game/game_layer.h"
#include "game/events/gameplay_events.h"
#include "tests/game/managers/game_manager_fixture.h"

namespace GameManagerTest {
namespace {

using Engine::Vector3;

constexpr float EPS = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.z, expected.z, EPS) << what;
}

class PoliceFiguresTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        manager = MakeManager();
        manager->SetPropCopsTemplate(Engine::Resources::LoadPrefab("Prefabs/PropCops"));
        ASSERT_TRUE(manager->HasPropCopsTemplate()) << "the packaged police-figure prefab";
        burglar = Engine::GameObject::Create("Burglar")->GetTransform();
        burglar->SetPosition(BURGLAR);
        burglar->SetRotation(Engine::Math::Euler(0.0f, 90.0f, 0.0f));
    }
    // A wall across the direction, 10 units from the burglar.
    static void WallTowards(const Vector3& direction) {
        const Vector3 across = std::abs(direction.x) > 0.5f ? Vector3(1, 10, 12) : Vector3(12, 10, 1);
        MakeWall(BURGLAR + direction * 10.0f, across);
    }

    static inline const Vector3 BURGLAR{0.0f, 2.0f, 0.0f};
    static inline const Vector3 FORWARD{1, 0, 0};
    static inline const Vector3 BEHIND{-1, 0, 0};
    static inline const Vector3 LEFT{0, 0, 1};
    static inline const Vector3 RIGHT{0, 0, -1};
    GameManager* manager = nullptr;
    Engine::Transform* burglar = nullptr;
};

TEST_F(PoliceFiguresTest, TheFiguresGoToTheFirstFreeOfBehindLeftAndRight) {
    ExpectNear(burglar->Forward(), FORWARD, "the burglar's axes as the cases assume");
    ExpectNear(-burglar->Right(), LEFT, "left");
    struct Case {
        std::string name;
        std::vector<Vector3> walls;
        Vector3 expected;
        bool placed;
    };
    const std::vector<Case> cases = {
        {"nothing in the way: behind", {}, BEHIND, true},
        {"a wall behind: to the left", {BEHIND}, LEFT, true},
        {"walls behind and to the left: to the right", {BEHIND, LEFT}, RIGHT, true},
        {"walls on all three sides: none, the burglar's forward", {BEHIND, LEFT, RIGHT}, FORWARD, false},
        {"a wall ahead changes nothing", {FORWARD}, BEHIND, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Vector3& w : c.walls) WallTowards(w);
        ExpectNear(manager->TrySpawnPropCops(burglar), c.expected, "direction");
        const auto cops = manager->CaughtCops();
        ASSERT_EQ(cops.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            const Vector3 point = BURGLAR + c.expected * GameManager::GUARD_SPAWN_DISTANCE;
            ExpectNear(cops[0]->GetTransform()->Position(), {point.x, BURGLAR.y, point.z}, "at the burglar's height");
            ExpectNear(cops[0]->GetTransform()->Forward(), -c.expected, "facing the burglar");
            EXPECT_EQ(cops[0]->GetTransform()->Parent(), nullptr) << "in the game scene, not in a stage piece";
        }
        // Each case starts from an empty scene again.
        GameplayEvents::SendPlayerBribed();
        for (Engine::BoxCollider* wall : Engine::FindObjectsOfType<Engine::BoxCollider>())
            Engine::Destroy(wall->GetGameObject());
        driver.Step();
    }
}

// Kept as the game has it: the sphere test has length 0 and so never hits; a
// wall within the sphere's radius of the place, but off the ray, stops nothing.
TEST_F(PoliceFiguresTest, AWallNearThePlaceButOffTheRayDoesNotStopTheFigures) {
    MakeWall(BURGLAR + BEHIND * 20.0f + LEFT * 6.0f, {4, 10, 4});
    ExpectNear(manager->TrySpawnPropCops(burglar), BEHIND, "direction");
    EXPECT_EQ(manager->CaughtCops().size(), 1u);
}

TEST_F(PoliceFiguresTest, ABribeRemovesEveryFigurePlaced) {
    manager->TrySpawnPropCops(burglar);
    manager->TrySpawnPropCops(burglar);
    const auto cops = manager->CaughtCops();
    ASSERT_EQ(cops.size(), 2u);
    GameplayEvents::SendPlayerBribed();
    EXPECT_TRUE(manager->CaughtCops().empty());
    driver.Step();
    EXPECT_EQ(Engine::GameObject::Find("PropCops"), nullptr) << "destroyed at the end of the frame";
}

// Ruling: the figures stand in the first scene, so a failed catch (no bribe)
// must not leave them standing for the rest of the run.
TEST_F(PoliceFiguresTest, AGeneratedStageRemovesTheFiguresOfAFailedCatch) {
    manager->TrySpawnPropCops(burglar);
    ASSERT_EQ(manager->CaughtCops().size(), 1u);
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_TRUE(manager->CaughtCops().empty());
    driver.Step();
    EXPECT_EQ(Engine::GameObject::Find("PropCops"), nullptr);
}

// A game manager read from scene data whose police-figure template is absent,
// or names no packaged prefab: the first catch logs, no catch places figures.
TEST_F(PoliceFiguresTest, AMissingFigureTemplateLogsOnceAndPlacesNone) {
    GameLayer::Install();
    // The scene's manager is the only one.
    Engine::DestroyImmediate(manager->GetGameObject());
    manager = nullptr;
    const std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"no template in the scene", nlohmann::json::object()},
        {"a template path with no prefab", {{"propCopsTemplate", "Prefabs/NoSuchFigures"}}},
    };
    for (const auto& [name, fields] : cases) {
        SCOPED_TRACE(name);
        GameManager::ResetStatics();
        Engine::GameObject* object = Engine::Instantiate(*Engine::Prefab::FromJson(
            {{"name", "SceneGameManager"}, {"components", {{{"type", "GameManager"}, {"fields", fields}}}}}));
        ASSERT_NE(object, nullptr);
        auto* sceneManager = object->GetComponent<GameManager>();
        ASSERT_NE(sceneManager, nullptr);
        EXPECT_FALSE(sceneManager->HasPropCopsTemplate());
        Engine::LogCapture log;
        ExpectNear(sceneManager->TrySpawnPropCops(burglar), FORWARD, "the burglar's forward");
        ExpectNear(sceneManager->TrySpawnPropCops(burglar), FORWARD, "again");
        EXPECT_TRUE(sceneManager->CaughtCops().empty());
        EXPECT_EQ(Engine::GameObject::Find("PropCops"), nullptr);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "police-figure template"));
        Engine::DestroyImmediate(object);
    }
}

}  // namespace
}  // namespace GameManagerTest
