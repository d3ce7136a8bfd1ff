/*
 * Drives a singleton base class through the ways its instance can come about: created on demand,
 * found in a loaded scene, asked for before its own Awake, or replaced after destruction. The test
 * classes count their Init calls in statics, which live on between tests, so the fixture zeroes
 * them. Scenes come from JSON through types the fixture registers by name, while the typed cases
 * build their objects directly. Quit and reset change state kept for each singleton type, so their
 * order relative to the Instance calls decides what a test sees.
 */
#include <gtest/gtest.h>

#include "core/utils/mono_singleton.h"
#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;
using SVCore::Utils::MonoSingleton;

namespace Game {

class Manager : public MonoSingleton<Manager> {
public:
    // Counts over all instances, while the plain member below counts for one object; a replacement
    // that skips Init is visible only by comparing the two.
    static inline int s_inits = 0;
    int inits = 0;

protected:
    void Init() override {
        ++s_inits;
        ++inits;
    }
};

// A template manager reached under the game's own derived type.
class BaseLevels : public MonoSingleton<BaseLevels> {
public:
    static inline int s_inits = 0;

protected:
    void Init() override { ++s_inits; }
};
class HeistLevels : public BaseLevels {};

// Asks for the manager from its own Awake, while a scene is being activated.
class EarlyCaller : public Component {
public:
    // The low order runs this Awake ahead of the manager's, even when both objects belong to the
    // same scene load.
    int ExecutionOrder() const override { return -100; }
    Manager* seen = nullptr;

protected:
    void Awake() override { seen = Manager::Instance(); }
};

class TypedCaller : public Component {
public:
    // The result goes out through a pointer because Awake runs inside Instantiate, before the test
    // has the new object in hand.
    explicit TypedCaller(HeistLevels** out) : m_out(out) {}
    int ExecutionOrder() const override { return -100; }

protected:
    void Awake() override { *m_out = BaseLevels::GetTypedInstance<HeistLevels>(); }

private:
    HeistLevels** m_out;
};

}  // namespace Game

namespace {

using Game::BaseLevels;
using Game::HeistLevels;
using Game::Manager;

class MonoSingletonTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Manager::s_inits = 0;
        BaseLevels::s_inits = 0;
        // The JSON scenes name their components by these strings, so the registration has to stand
        // before a scene is loaded.
        ComponentRegistry::Register<Manager>("Game.Manager");
        ComponentRegistry::Register<Game::EarlyCaller>("Game.EarlyCaller");
    }
    void TearDown() override {
        ComponentRegistry::Unregister("Game.Manager");
        ComponentRegistry::Unregister("Game.EarlyCaller");
        EngineTest::TearDown();
    }
    static Scene LoadScene(const char* json) {
        return SceneManager::LoadSceneFromJson("Level", nlohmann::json::parse(json), LoadSceneMode::Single);
    }
};

TEST_F(MonoSingletonTest, InstanceCreatesNamedPersistentObjectAndInitsOnce) {
    EXPECT_FALSE(Manager::isTemporaryInstance());
    Manager* m = Manager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetGameObject()->Name(), "Game.Manager");
    EXPECT_TRUE(m->GetGameObject()->IsPersistent());
    // The flag tells an instance made on demand from one found in a scene, where it stays false.
    EXPECT_TRUE(Manager::isTemporaryInstance());
    EXPECT_EQ(Manager::s_inits, 1);
    EXPECT_EQ(Manager::Instance(), m);
    Manager::Instance()->Touch();
    EXPECT_EQ(Manager::s_inits, 1);
    EXPECT_FALSE(m->PerisistBetweenScenes());
    // Kept across a single scene load.
    LoadScene(R"({"objects": []})");
    EXPECT_EQ(Manager::Instance(), m);
}

TEST_F(MonoSingletonTest, SceneWithTwoKeepsTheFirstAndRemovesOnlyTheSecondComponent) {
    LoadScene(R"({"objects": [
        {"name": "One", "components": [{"type": "Game.Manager"}]},
        {"name": "Two", "components": [{"type": "Game.Manager"}]}
    ]})");
    GameObject* one = GameObject::Find("One");
    GameObject* two = GameObject::Find("Two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);  // the duplicate's object survives
    EXPECT_EQ(two->GetComponent<Manager>(), nullptr);
    EXPECT_EQ(Manager::Instance(), one->GetComponent<Manager>());
    EXPECT_EQ(Manager::s_inits, 1);
    // The count on the survivor shows that the single Init ran on it and not on the removed
    // duplicate.
    EXPECT_EQ(one->GetComponent<Manager>()->inits, 1);
    EXPECT_TRUE(one->IsPersistent());
    EXPECT_FALSE(Manager::isTemporaryInstance());
}

TEST_F(MonoSingletonTest, InstanceAskedBeforeTheComponentsAwakeAdoptsAndInitsIt) {
    LoadScene(R"({"objects": [
        {"name": "Caller", "components": [{"type": "Game.EarlyCaller"}]},
        {"name": "Holder", "components": [{"type": "Game.Manager"}]}
    ]})");
    GameObject* callerObject = GameObject::Find("Caller");
    GameObject* holderObject = GameObject::Find("Holder");
    ASSERT_NE(callerObject, nullptr);
    ASSERT_NE(holderObject, nullptr);
    auto* caller = callerObject->GetComponent<Game::EarlyCaller>();
    Manager* held = holderObject->GetComponent<Manager>();
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(held, nullptr);
    // The early call has to find the waiting component instead of creating another. The total of
    // one below shows that the component's own later Awake doesn't repeat Init.
    EXPECT_EQ(caller->seen, held);
    EXPECT_EQ(Manager::s_inits, 1);
    EXPECT_FALSE(Manager::isTemporaryInstance());
    EXPECT_TRUE(held->GetGameObject()->IsPersistent());
}

TEST_F(MonoSingletonTest, AfterQuitNothingIsCreated) {
    GameObject::Create("Other");
    Runtime::Instance().Quit();  // no singleton alive: nothing marks the type
    EXPECT_NE(Manager::Instance(), nullptr);
    Runtime::Instance().Quit();  // now the live instance marks its type as quitting
    Manager* m = Manager::Instance();
    EXPECT_EQ(Manager::Instance(), m);  // an existing instance is still answered
    // With the live instance gone, the next call would have to create one, which the quitting mark
    // forbids.
    DestroyImmediate(m->GetGameObject());
    // Counted after the destruction, so an equal number later means that the refused call left no
    // stray object behind.
    int roots = SceneManager::GetActiveScene().RootCount();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), roots);
    EXPECT_EQ(FindObjectOfType<Manager>(true), nullptr);
}

TEST_F(MonoSingletonTest, ReplacementAfterDestructionIsNotInitedAgain) {
    // A Ref compares equal to null once its object is destroyed, which a raw pointer could not
    // show.
    Ref<Manager> first = Manager::Instance();
    uint64_t firstId = first->InstanceId();
    Destroy(first->GetGameObject());
    driver.Step();
    EXPECT_EQ(first, nullptr);
    Manager* second = Manager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->InstanceId(), firstId);
    // The total stays at one and the new object's own count is zero: Init belongs to the first
    // instance only, and the replacement isn't made persistent either.
    EXPECT_EQ(Manager::s_inits, 1);
    EXPECT_EQ(second->inits, 0);
    EXPECT_FALSE(second->GetGameObject()->IsPersistent());
}

TEST_F(MonoSingletonTest, TypedInstanceServesDerivedGameType) {
    HeistLevels* created = BaseLevels::GetTypedInstance<HeistLevels>();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetGameObject()->Name(), "Game.HeistLevels");
    EXPECT_TRUE(BaseLevels::isTemporaryInstance());
    EXPECT_EQ(BaseLevels::s_inits, 1);
    EXPECT_EQ(BaseLevels::Instance(), created);
    EXPECT_EQ(BaseLevels::GetTypedInstance<HeistLevels>(), created);
    EXPECT_EQ(BaseLevels::s_inits, 1);
}

TEST_F(MonoSingletonTest, TypedInstanceFoundBeforeItsAwakeIsInitedButNotKept) {
    HeistLevels* seen = nullptr;
    auto prefab = Prefab::FromBuilder("Level", [&](GameObject& root) {
        root.AddComponent<Game::TypedCaller>(&seen);
        root.AddComponent<HeistLevels>();
    });
    GameObject* level = Instantiate(*prefab);
    HeistLevels* placed = level->GetComponent<HeistLevels>();
    EXPECT_EQ(seen, placed);
    EXPECT_EQ(BaseLevels::s_inits, 1);
    EXPECT_FALSE(BaseLevels::isTemporaryInstance());
    // Here the typed lookup runs Init but leaves the object in its scene, unlike Instance, which
    // makes the component it adopts persistent.
    EXPECT_FALSE(level->IsPersistent());
}

TEST_F(MonoSingletonTest, TypedInstanceOfAnotherTypeAnswersNone) {
    BaseLevels::ResetStatics();
    GameObject::Create("Plain")->AddComponent<HeistLevels>();
    // A sibling of HeistLevels: both derive from BaseLevels, but the existing object can't be
    // answered as this type, and no second one is created.
    struct OtherLevels : BaseLevels {};
    EXPECT_EQ(BaseLevels::GetTypedInstance<OtherLevels>(), nullptr);
}

TEST_F(MonoSingletonTest, EngineResetGivesEveryTypeAFreshStart) {
    Manager::Instance();
    // Quitting with a live instance marks its type, so the Instance call after the reset succeeds
    // only if the reset cleared that mark.
    Runtime::Instance().Quit();
    Runtime::Reset();
    driver.Install();
    EXPECT_FALSE(Manager::isTemporaryInstance());
    // The first instance already counted one; from zero, a count of one proves that Init ran
    // again.
    Manager::s_inits = 0;
    Manager* m = Manager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Manager::s_inits, 1);
}

}  // namespace
