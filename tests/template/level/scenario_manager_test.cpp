// The level-piece loader on small piece scenes of the test's own: chaining
// by end point and direction with the offsets read at registration, cleaning
// per index by scene instance (also a rootless scene, also two indices with
// one scene name), the one-frame callbacks, and the seeded generator.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "template/level/chunks.h"
#include "template/level/scenario_manager.h"
#include "template/template_component_types.h"
#include "tests/support/frame_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using SVGameplayDeprecated::Chunk;
using SVGameplayDeprecated::ScenarioManager;
using Engine::Vector3;

// Compares each component with a tolerance of 0.0001, which absorbs rounding from rotated pieces
// yet is a hundred times smaller than the 0.01 height offsets the chaining test must tell apart.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Writes small scene files into a temporary folder, points the resource root there and drives
// ScenarioManager through them. Load and Clean each wrap one request together with the frame its
// callback needs, and return how often the callback ran. The chaining tests then read the static
// cursor, meaning the position and direction where the next piece goes, while the cleaning tests
// compare the scenes left in the runtime.
class ScenarioManagerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(m_dir.File("Scenes"));
        // The root must be set and the component types registered before the first load, because
        // the scene files are found under this root and name their Chunk component by type text.
        Engine::Resources::SetRoot(m_dir.Path());
        SVGameplay::RegisterTemplateComponentTypes();
        // A straight piece, a piece that turns right, and a scene without a root.
        Piece("Straight", Vector3(0, 0, 10), Vector3(0, 0, 1));
        Piece("Right", Vector3(5, 0, 5), Vector3(1, 0, 0));
        // This scene has an object but no Chunk, so the manager gets no root from it and must
        // unload it by its scene alone.
        Write("Loose", {{"objects", {{{"name", "Prop"}}}}});
        m_manager = ScenarioManager::Instance();
    }
    void TearDown() override {
        // Resets the root before the base teardown, so that it no longer points into this test's
        // temporary folder.
        Engine::Resources::SetRoot({});
        EngineTest::TearDown();
    }
    void Write(const std::string& name, const nlohmann::json& scene) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(m_dir.File("Scenes/" + name + ".json")) << scene.dump();
    }
    // Writes a scene with one root object that carries the Chunk and has a child named Floor. The
    // end point and its direction are given relative to the root, so both turn with the piece when
    // it is placed.
    void Piece(const std::string& name, const Vector3& end, const Vector3& forward) {
        Write(name, {{"objects",
                      {{{"name", name + "Root"},
                        {"components",
                         {{{"type", "SVGameplayDeprecated.Chunk"},
                           {"fields", {{"endPoint", {end.x, end.y, end.z}},
                                       {"endPointForward", {forward.x, forward.y, forward.z}}}}}}},
                        {"children", {{{"name", "Floor"}}}}}}}});
    }
    // Loads a piece and steps the frame its callback waits for; answers the callback count.
    int Load(int index, const std::string& name) {
        // The callback captures this local by reference, so it has to run within the step below.
        // An answer of 1 means it ran exactly once, and not before the frame.
        int called = 0;
        m_manager->GenerateSceneByName(index, name, [&] { ++called; });
        EXPECT_EQ(called, 0) << "the callback waits a frame";
        driver.Step();
        return called;
    }
    // Follows the same pattern as Load. An index of -1 stands for every index.
    int Clean(int index) {
        int called = 0;
        m_manager->CleanScenario(index, [&] { ++called; });
        EXPECT_EQ(called, 0) << "the callback waits a frame";
        driver.Step();
        return called;
    }
    static std::vector<Engine::Scene> LoadedScenes() { return Engine::Runtime::Instance().LoadedScenes(); }

    TestSupport::TempDir m_dir{"heist-pieces"};
    ScenarioManager* m_manager = nullptr;
};

TEST_F(ScenarioManagerTest, PiecesChainEndToEndWithTheOffsetsReadAtRegistration) {
    Chunks::CHUNK_BETWEEN_OFFSET = Vector3(0, -0.01f, 0);
    Chunks::CHUNK_START_OFFSET = Vector3(0, 0, 1);
    ASSERT_EQ(Load(0, "Straight"), 1);
    Chunk* first = m_manager->GetChunksForLevel(0).at(0);
    ExpectNear(first->GetTransform()->Position(), Vector3(0), "the first root at the start");
    // The end point (0, 0, 10) plus the start offset (0, 0, 1) and the between offset (0, -0.01,
    // 0) gives (0, -0.01, 11).
    ExpectNear(ScenarioManager::NextChunkPosition(), Vector3(0, -0.01f, 11), "end + both offsets");
    Chunks::CHUNK_BETWEEN_OFFSET = Vector3(0, 0.01f, 0);
    ASSERT_EQ(Load(1, "Right"), 1);
    Chunk* second = m_manager->GetChunksForLevel(1).at(0);
    // The between offset has changed since the first piece was registered, but the second root
    // still lands at height -0.01: the cursor was fixed at that registration and is not worked out
    // again.
    ExpectNear(second->GetTransform()->Position(), Vector3(0, -0.01f, 11), "second root where the first ended");
    ExpectNear(ScenarioManager::CurrentChunkPosition(), Vector3(0, -0.01f, 11), "where index 1 began");
    ExpectNear(ScenarioManager::NextChunkForward(), Vector3(1, 0, 0), "the right turn");
    // From (0, -0.01, 11) the end point adds (5, 0, 5) and the offsets add (0, 0.01, 1), which
    // gives (5, 0, 17).
    ExpectNear(ScenarioManager::NextChunkPosition(), Vector3(5, 0, 17), "rotated end + the offsets of this load");
    // The turn carries on: a straight piece now runs along +x.
    ASSERT_EQ(Load(2, "Straight"), 1);
    Chunk* third = m_manager->GetChunksForLevel(2).at(0);
    ExpectNear(third->GetTransform()->Forward(), Vector3(1, 0, 0), "faces the turned direction");
    ExpectNear(third->EndPoint(), Vector3(10, 0, 0), "its end point rotated with it");
    // The rotated end point adds 10 along x, but the offsets are not rotated: the start offset
    // still adds 1 along z, taking 17 to 18.
    ExpectNear(ScenarioManager::NextChunkPosition(), Vector3(15, 0.01f, 18), "+x, not +z");
    // Progress runs over the heights of the index being loaded.
    EXPECT_NEAR(m_manager->CalculateProgress(0.005f), 0.5f, 1e-3f) << "from height 0 to the cursor's 0.01";
}

TEST_F(ScenarioManagerTest, ProgressIsZeroWhenBothHeightsAreEqual) {
    ASSERT_EQ(Load(0, "Straight"), 1);
    ExpectNear(ScenarioManager::CurrentChunkPosition(), Vector3(0), "start");
    // The bare end point is expected here, so this test relies on both offsets being zero when it
    // starts.
    ExpectNear(ScenarioManager::NextChunkPosition(), Vector3(0, 0, 10), "cursor at the same height");
    // With equal heights the range is 0, and progress has to answer 0 instead of dividing by it.
    EXPECT_EQ(m_manager->CalculateProgress(5.0f), 0.0f);
    Chunks::CHUNK_BETWEEN_OFFSET = Vector3(0, 2, 0);
    ASSERT_EQ(Load(1, "Straight"), 1);
    // The second piece starts at height 0 and leaves the cursor at 2, so height 1 is halfway.
    EXPECT_FLOAT_EQ(m_manager->CalculateProgress(1.0f), 0.5f);
}

TEST_F(ScenarioManagerTest, CleaningUnloadsTheInstancesOfOneIndexAndNeverRewindsTheCursor) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> loads;
        int clean;
        std::vector<std::string> left;  // loaded piece scenes afterwards, in load order
    };
    // Each case ends with everything cleaned, so the next starts with no pieces loaded. The cursor
    // does carry over between cases, which is why it is compared with a saved value and not with a
    // fixed position.
    const std::vector<Case> cases = {
        {"one name on two indices: only the cleaned index's copy goes", {{0, "Straight"}, {1, "Straight"}}, 1,
         {"Straight"}},
        {"a scene without a root still unloads", {{0, "Loose"}, {1, "Straight"}}, 0, {"Straight"}},
        {"-1 cleans every index", {{0, "Straight"}, {1, "Right"}, {2, "Loose"}}, -1, {}},
        {"an index never loaded: nothing goes", {{0, "Straight"}}, 7, {"Straight"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [index, name] : c.loads) ASSERT_EQ(Load(index, name), 1);
        const Vector3 cursor = ScenarioManager::NextChunkPosition();
        // Picks an index other than the cleaned one, so that a surviving root can be watched.
        const int kept = c.clean == 0 ? 1 : 0;
        // The list of scene names can't tell two copies of "Straight" apart. This reference can:
        // if the copy of index 0 were unloaded in place of index 1's, the names would still match
        // but the root would be gone.
        Engine::Ref<Chunk> keptRoot;
        if (c.clean != -1 && !m_manager->GetChunksForLevel(kept).empty())
            keptRoot = m_manager->GetChunksForLevel(kept).front();
        EXPECT_EQ(Clean(c.clean), 1);
        std::vector<std::string> left;
        // Keeps only the piece scenes, so any other loaded scene does not disturb the comparison.
        for (const Engine::Scene& s : LoadedScenes())
            if (s.Name() == "Straight" || s.Name() == "Right" || s.Name() == "Loose") left.push_back(s.Name());
        EXPECT_EQ(left, c.left);
        if (c.clean != -1) {
            EXPECT_TRUE(m_manager->GetChunkNamesForLevel(c.clean).empty());
            if (c.clean == 1) {
                EXPECT_TRUE(keptRoot) << "the other index's root lives";
            }
        } else {
            EXPECT_TRUE(m_manager->LoadedIndices().empty());
        }
        ExpectNear(ScenarioManager::NextChunkPosition(), cursor, "the cursor stays");
        // The second clean finds nothing and only calls back.
        EXPECT_EQ(Clean(c.clean), 1);
        EXPECT_EQ(Clean(-1), 1);
    }
    // Cleaning everything with nothing loaded still calls back one frame later.
    EXPECT_EQ(Clean(-1), 1);
}

TEST_F(ScenarioManagerTest, AMissingOrEmptyPieceNameLoadsNothingButStillCallsBack) {
    // The capture has to exist before the loads, since it is searched for the error that names the
    // missing piece.
    Engine::LogCapture log;
    EXPECT_EQ(Load(0, ""), 1);
    EXPECT_TRUE(m_manager->GetChunkNamesForLevel(0).empty());
    EXPECT_EQ(Load(1, "NoSuchPiece"), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "NoSuchPiece"));
    EXPECT_TRUE(m_manager->GetChunksForLevel(1).empty());
    // An index whose load failed can still be cleaned and still gets its callback.
    EXPECT_EQ(Clean(1), 1);
}

TEST_F(ScenarioManagerTest, TheGeneratorRepeatsForASeedAndLoopsTheLastSimpleLevels) {
    // Difficulty arrays: for index i, n = ScenarioSizes[min(i, 9)] entries, each in [t - 2, t] and at least 0.
    struct Draw {
        int index;
        int size;
        int maxValue;
    };
    // Index 0 allows only 0, index 7 allows 0 to 1 because the lower bound of -1 is raised to 0,
    // and index 23 uses the size entry of index 9 and allows 2 to 4.
    for (const Draw d : {Draw{0, 3, 0}, Draw{7, 4, 1}, Draw{23, 4, 4}}) {
        Engine::Random::InitState(99);
        const std::vector<int> once = m_manager->GenerateDifficultyArray(d.index);
        // The generator draws from the shared random state, so the same seed has to be set again
        // right before the second call.
        Engine::Random::InitState(99);
        EXPECT_EQ(m_manager->GenerateDifficultyArray(d.index), once) << d.index;
        ASSERT_EQ(static_cast<int>(once.size()), d.size) << d.index;
        for (int v : once) {
            EXPECT_GE(v, std::max(d.maxValue - 2, 0)) << d.index;
            EXPECT_LE(v, d.maxValue) << d.index;
        }
    }
    // Past the 23 simple levels the last B repeat; a buffer of 0 counts as 1.
    m_manager->SetLoopedLevelBuffer(3);
    // With a buffer of 3 the loop covers levels 20 to 22. Index 23 is the first past the end and
    // gives 20, 25 gives 22, and 26 wraps back to 20.
    EXPECT_EQ(m_manager->GetLoopedLevel(23), 20);
    EXPECT_EQ(m_manager->GetLoopedLevel(25), 22);
    EXPECT_EQ(m_manager->GetLoopedLevel(26), 20);
    m_manager->SetLoopedLevelBuffer(0);
    EXPECT_EQ(m_manager->GetLoopedLevel(30), 22);
    m_manager->SetLoopedLevelBuffer(-1);
    // -1 is kept as a special value, while 100 below is cut to 23, the number of simple levels.
    EXPECT_EQ(m_manager->LoppedLevelBuffer(), -1);
    m_manager->SetLoopedLevelBuffer(100);
    EXPECT_EQ(m_manager->LoppedLevelBuffer(), 23);
    // The simple mode loads the level of its index, registered under it.
    Chunks::SimpleLevels = {"Straight", "Right"};
    m_manager->Configure(ScenarioManager::Loader::LOAD_SIMPLE);
    // A buffer of -1 stays on the last level instead of looping. With two levels, index 5 becomes
    // 1 and the piece is registered under 1, so the checks and the clean below use 1 and not 5.
    m_manager->SetLoopedLevelBuffer(-1);
    int called = 0;
    m_manager->GenerateScenario(5, [&] { ++called; });
    driver.Step();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(m_manager->GetChunkNamesForLevel(1), std::vector<std::string>{"Right"}) << "stays on the last";
    EXPECT_EQ(Clean(1), 1);
    EXPECT_TRUE(m_manager->LoadedIndices().empty());
}

}  // namespace
