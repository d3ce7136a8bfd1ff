/*
 * Exercises the assignment of clients to A/B test groups at three levels: one weighted draw, a
 * pass over a list of tests with its saved results and letter table, and the loading of that list
 * from a scene. The fixture puts a save data manager behind the global core, and that shared store
 * is what links one system to the next across a restart. Most cases replace the random source with
 * fixed draws, so the expected group follows from the weights. Asset cases add component
 * registration and a resource root, which have to be in place before the scene loads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/client/backend_component_types.h"
#include "backend/abtest/client_ab_test_system.h"
#include "backend/client/game_server_interface.h"
#include "backend/client/server_interface.h"
#include "backend/model/server_object_factory.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_client_ab.h"
#include "core/save_data/save_data_manager.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "tests/support/service_fixture.h"

namespace {

using SVServer::ClientAB::ClientABTest;
using SVServer::ClientAB::ClientABTestGroup;
using SVServer::ClientAB::ClientABTestScriptable;
using SVServer::ClientAB::ClientABTestSystem;

// The id is optional so that a test with no id and one with an empty id can both be built.
ClientABTest MakeTest(std::optional<std::string> id, std::vector<ClientABTestGroup> groups, bool assign = true) {
    ClientABTest t;
    t.brantorID = std::move(id);
    t.groups = std::move(groups);
    t.assignPlayers = assign;
    return t;
}

class ClientABTestSystemTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        StartSaveData();
    }
    void TearDown() override {
        // The core was given a raw pointer to the manager, so it is reset before the manager is
        // destroyed.
        SVCore::Kestrun::ResetInstance();
        m_saveData.reset();
        ServiceTest::TearDown();
    }

    void StartSaveData() {
        m_saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_saveData->Initialise(nullptr);
        SVCore::Kestrun::InitialiseCoreKestrun(m_saveData.get(), nullptr, {});
    }
    // Writes the save data, then starts the next run over the same store.
    void SaveAndRestart() {
        // Saving comes first because the manager and its in-memory state are dropped below; the
        // next run gets a new manager and sees what reached the store.
        ASSERT_TRUE(m_saveData->Save());
        SVCore::Kestrun::ResetInstance();
        m_saveData.reset();
        Restart();
        StartSaveData();
    }

    // A system over the given tests, drawing r from `draws` in turn.
    std::unique_ptr<ClientABTestSystem> MakeSystem(std::vector<ClientABTest> tests, std::vector<float> draws = {}) {
        auto asset = std::make_shared<ClientABTestScriptable>();
        asset->clientABTests = std::move(tests);
        auto* go = Engine::GameObject::Create("Server");
        auto* iface = go->AddComponent<SVServer::ServerInterface>();
        iface->SetClientAB(asset);
        auto system = std::make_unique<ClientABTestSystem>();
        system->Initialise(iface->GetClientAB());
        // With no draws given, the system keeps its default random source.
        if (!draws.empty()) {
            // The position is shared so that copies of the callable advance one counter. The list
            // wraps: with draws 1.5 and 0.2, the third call gets 1.5 again.
            auto next = std::make_shared<std::size_t>(0);
            system->SetRandomRange([draws, next](float, float) { return draws[(*next)++ % draws.size()]; });
        }
        return system;
    }

    // Reads the store through the core, not through a system, so it checks what was saved apart
    // from what the system reports. An absent entry gives none.
    std::optional<std::string> Saved(const std::string& testID) const {
        return SVCore::Kestrun::Core()->GetString(SVCore::SaveData::BucketClientAB::AB_TEST_GROUP, std::nullopt,
                                                  testID);
    }

    std::unique_ptr<SVCore::SaveData::SaveDataManager> m_saveData;
};

// The chosen group is the first whose running total is at least r. Weights 1 and 3 give totals 1
// and 4, so r = 1 still picks "low" and 1.0001 picks "high". A leading group of weight 0 can win
// only when r is exactly 0.
TEST_F(ClientABTestSystemTest, SelectGroupWalksTheRunningTotalOfWeights) {
    const std::vector<ClientABTestGroup> oneThree{{"low", 1.0f}, {"high", 3.0f}};
    const std::vector<ClientABTestGroup> zeroOne{{"never", 0.0f}, {"always", 1.0f}};
    const std::vector<ClientABTestGroup> thirds{{"x", 1.0f}, {"y", 1.0f}, {"z", 1.0f}};
    struct Case {
        const char* name;
        std::vector<ClientABTestGroup> groups;
        float r;
        std::optional<std::string> clientID;
        std::string letter;
    };
    const std::vector<Case> cases = {
        {"r 0 takes the first", oneThree, 0.0f, "low", "A"},
        {"r exactly the first weight stays in the first", oneThree, 1.0f, "low", "A"},
        {"r just above the first weight", oneThree, 1.0001f, "high", "B"},
        {"r at the sum takes the last", oneThree, 4.0f, "high", "B"},
        {"first group of weight 0 at r exactly 0", zeroOne, 0.0f, "never", "A"},
        {"first group of weight 0 above 0", zeroOne, 1e-6f, "always", "B"},
        {"third of three", thirds, 2.5f, "z", "C"},
        {"boundary of the second of three", thirds, 2.0f, "y", "B"},
        {"no groups: none and the letter past the end", {}, 0.0f, std::nullopt, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1, outside the expected range, shows whether the draw was requested at all.
        // Even a test with no groups must ask for the range 0 to 0.
        float askedMin = -1.0f, askedMax = -1.0f;
        ClientABTestSystem system;
        system.SetRandomRange([&](float min, float max) {
            askedMin = min;
            askedMax = max;
            return c.r;
        });
        // The marker proves the letter is written in every case, including the one that returns no
        // group.
        std::string letter = "unset";
        EXPECT_EQ(system.SelectGroupForTest(MakeTest("t", c.groups), letter), c.clientID);
        EXPECT_EQ(letter, c.letter);
        float sum = 0.0f;
        for (const auto& g : c.groups) sum += g.weight;
        EXPECT_EQ(askedMin, 0.0f);
        EXPECT_EQ(askedMax, sum);
    }
}

TEST_F(ClientABTestSystemTest, EngineRandomGivesAboutAQuarterToWeightOneAgainstThree) {
    // No replacement source is set here, and the fixed seed makes the run repeatable.
    Engine::Random::InitState(20261227u);
    ClientABTestSystem system;
    const ClientABTest test = MakeTest("t", {{"low", 1.0f}, {"high", 3.0f}});
    constexpr int DRAWS = 20000;
    int first = 0;
    for (int i = 0; i < DRAWS; ++i) {
        std::string letter;
        const auto id = system.SelectGroupForTest(test, letter);
        ASSERT_TRUE(id.has_value());
        if (letter == "A") {
            EXPECT_EQ(*id, "low");
            ++first;
        } else {
            EXPECT_EQ(letter, "B");
        }
    }
    // Binomial(20000, 0.25): the standard deviation of the share is about 0.003.
    EXPECT_NEAR(static_cast<double>(first) / DRAWS, 0.25, 0.02);
}

// "colour" takes 1.5 against totals 1 and 2, giving "blue" and B; "speed" takes 0.2, giving "slow"
// and A. The three tests between them must not use up a draw: if just one did, "speed" would get
// 1.5 and land on "fast".
TEST_F(ClientABTestSystemTest, AssignGroupsDrawsSavesAndReportsLetters) {
    auto system = MakeSystem(
        {
            MakeTest("colour", {{"red", 1.0f}, {"blue", 1.0f}}),
            MakeTest("closed", {{"a", 1.0f}}, /*assign=*/false),
            MakeTest(std::nullopt, {{"a", 1.0f}}),
            MakeTest("", {{"a", 1.0f}}),
            MakeTest("speed", {{"slow", 1.0f}, {"fast", 1.0f}, {"faster", 1.0f}}),
        },
        {1.5f, 0.2f});

    const auto table = system->AssignGroups();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(*table, (SVCore::Utils::JsonTable{{"colour", "B"}, {"speed", "A"}}));

    // The store keeps the client id of the group, while the returned table carries its letter.
    EXPECT_EQ(Saved("colour"), "blue");
    EXPECT_EQ(Saved("speed"), "slow");
    EXPECT_EQ(system->GetGroupIDFromTestID("colour"), "blue");
    EXPECT_EQ(system->GetGroupIDFromTestID("closed"), std::nullopt);
    EXPECT_EQ(system->GetGroupIDFromTestID(""), std::nullopt);
    EXPECT_EQ(system->GetGroupIDFromTestID("unknown"), std::nullopt);
}

TEST_F(ClientABTestSystemTest, SavedGroupSurvivesARestartAndIsNotDrawnAgain) {
    {
        auto system = MakeSystem({MakeTest("colour", {{"red", 1.0f}, {"blue", 1.0f}})}, {0.0f});
        ASSERT_TRUE(system->AssignGroups().has_value());
        EXPECT_EQ(Saved("colour"), "red");
    }
    // The first system has already gone out of scope, so nothing but the saved data carries over.
    SaveAndRestart();

    // The next run's draw would choose "blue"; the saved group stays and is not reported.
    auto system = MakeSystem({MakeTest("colour", {{"red", 1.0f}, {"blue", 1.0f}}),
                              MakeTest("shape", {{"round", 1.0f}, {"square", 1.0f}})},
                             {2.0f});
    // Asked before AssignGroups runs, so the answer can come only from the saved group.
    EXPECT_EQ(system->GetGroupIDFromTestID("colour"), "red");
    const auto table = system->AssignGroups();
    ASSERT_TRUE(table.has_value());
    // "shape" draws 2.0 against totals 1 and 2, which is still within the second group, hence B.
    EXPECT_EQ(*table, (SVCore::Utils::JsonTable{{"shape", "B"}}));
    EXPECT_EQ(Saved("colour"), "red");

    // Called again, nothing is left to assign.
    EXPECT_EQ(system->AssignGroups(), std::nullopt);
}

// The answer is none, not an empty table, for a null asset, for a list whose tests are all closed
// or without an id, and for an empty list.
TEST_F(ClientABTestSystemTest, NothingToAssignAnswersNone) {
    ClientABTestSystem withoutAsset;
    withoutAsset.Initialise(nullptr);
    EXPECT_EQ(withoutAsset.AssignGroups(), std::nullopt);

    auto closedOnly = MakeSystem({MakeTest("closed", {{"a", 1.0f}}, false), MakeTest(std::nullopt, {{"b", 1.0f}})});
    EXPECT_EQ(closedOnly->AssignGroups(), std::nullopt);
    EXPECT_EQ(closedOnly->GetGroupIDFromTestID("closed"), std::nullopt);

    auto empty = MakeSystem({});
    EXPECT_EQ(empty->AssignGroups(), std::nullopt);
}

// A draw over no groups still yields the letter A, so the letter alone cannot show that a group
// was found. The single draw 0 repeats, so "colour" gets A whether or not "hollow" uses one.
TEST_F(ClientABTestSystemTest, TestWithoutGroupsIsNeitherReportedNorSaved) {
    auto system = MakeSystem({MakeTest("hollow", {}), MakeTest("colour", {{"red", 1.0f}})}, {0.0f});
    const auto table = system->AssignGroups();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(*table, (SVCore::Utils::JsonTable{{"colour", "A"}}));
    EXPECT_EQ(system->GetGroupIDFromTestID("hollow"), std::nullopt);
}

// The boot scene's server interface reads the asset by resource path.
class ClientABAssetTest : public ClientABTestSystemTest {
protected:
    // The scene names its component by type and its asset by path, so types and root are set up
    // before any load. The folder is created here because an output stream does not create
    // directories.
    void SetUp() override {
        ClientABTestSystemTest::SetUp();
        SVServer::RegisterBackendComponentTypes();
        Engine::Resources::SetRoot(Dir().File("assets"));
        std::filesystem::create_directories(Dir().File("assets") + "/Configs");
    }
    void WriteAsset(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a scene reads it.
        std::ofstream(Dir().File("assets") + "/Configs/" + name + ".json") << text;
    }
    // Returns null when the object or component is absent. A failed load is recorded without
    // stopping, so callers assert on the pointer before using it.
    SVServer::ServerInterface* LoadBootScene(const std::string& type, const nlohmann::json& fields) {
        nlohmann::json scene = {{"objects",
                                 {{{"id", 1},
                                   {"name", "Server"},
                                   {"components", {{{"type", type}, {"id", 2}, {"fields", fields}}}}}}}};
        EXPECT_TRUE(Engine::SceneManager::LoadSceneFromJson("Boot", scene).IsValid());
        auto* go = Engine::GameObject::Find("Server");
        return go ? go->GetComponent<SVServer::ServerInterface>() : nullptr;
    }
};

TEST_F(ClientABAssetTest, GameServerInterfaceFromTheSceneCarriesTheAssetAndItsRecordTypes) {
    // The first entry leaves out assignPlayers to check that it defaults to true, and the null id
    // must arrive as no value.
    WriteAsset("ClientABTests", R"({"clientABTests": [
        {"brantorID": "colour", "groups": [{"clientID": "red", "weight": 1}, {"clientID": "blue", "weight": 3.5}]},
        {"brantorID": "closed", "assignPlayers": false, "groups": [{"clientID": "x", "weight": 1}]},
        {"brantorID": null, "groups": []}
    ]})");
    auto* iface = LoadBootScene("GameServerInterface", {{"clientAB", "Configs/ClientABTests"}});
    ASSERT_NE(iface, nullptr);
    // The pointer has the base type, so the cast is what shows that the derived class was built
    // from the scene's type name.
    ASSERT_NE(dynamic_cast<GameServerInterface*>(iface), nullptr);
    ASSERT_NE(iface->GetClientAB(), nullptr);

    const auto& tests = iface->GetClientAB()->clientABTests;
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_TRUE(tests[0].assignPlayers);
    EXPECT_EQ(tests[0].brantorID, "colour");
    ASSERT_EQ(tests[0].groups.size(), 2u);
    EXPECT_EQ(tests[0].groups[1].clientID, "blue");
    EXPECT_EQ(tests[0].groups[1].weight, 3.5f);
    EXPECT_FALSE(tests[1].assignPlayers);
    EXPECT_EQ(tests[2].brantorID, std::nullopt);

    ClientABTestSystem system;
    system.Initialise(iface->GetClientAB());
    // 4.5 is the sum of weights 1 and 3.5, the upper end of the range, so the last group is taken.
    system.SetRandomRange([](float, float) { return 4.5f; });
    EXPECT_EQ(system.AssignGroups(), (SVCore::Utils::JsonTable{{"colour", "B"}}));

    // The factory's registrations are static state; clearing them first means the list below comes
    // from this call alone. The comparison also fixes their order.
    SVServer::Server::ServerObjectFactory::Reset();
    iface->RegisterServerObjects();
    EXPECT_EQ(SVServer::Server::ServerObjectFactory::GetRegisteredTypes(),
              (std::vector<std::string>{"vantrel_level", "level_order"}));
}

// Covers a weight of the wrong type, truncated JSON and an absent file. In each case the component
// is still created, its asset is null, and a system given that null assigns nothing.
TEST_F(ClientABAssetTest, DamagedOrMissingAssetLeavesNoAsset) {
    WriteAsset("Broken", R"({"clientABTests": [{"brantorID": "t", "groups": [{"clientID": "a", "weight": "heavy"}]}]})");
    WriteAsset("NotJson", "{\"clientABTests\": [");
    for (const char* path : {"Configs/Broken", "Configs/NotJson", "Configs/Missing"}) {
        SCOPED_TRACE(path);
        // Each round starts from a reset runtime, so the type registration and resource root from
        // SetUp are repeated before the load.
        Engine::Runtime::Reset();
        SVServer::RegisterBackendComponentTypes();
        Engine::Resources::SetRoot(Dir().File("assets"));
        auto* iface = LoadBootScene("SVServer.ServerInterface", {{"clientAB", path}});
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->GetClientAB(), nullptr);
        ClientABTestSystem system;
        system.Initialise(iface->GetClientAB());
        EXPECT_EQ(system.AssignGroups(), std::nullopt);
    }
}

// Runs without the fixture and its temporary asset folder. It checks that the definitions load,
// not what they contain.
TEST(ClientABPackagedAsset, PackagedDefinitionsLoad) {
    Engine::Resources::ResetState();
    const auto asset = Engine::Resources::LoadAsset<ClientABTestScriptable>("Configs/ClientABTests");
    ASSERT_TRUE(asset.has_value());
}

}  // namespace
