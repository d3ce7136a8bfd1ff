/*
 * Checks that files under a resource root become text, bytes, JSON, prefabs and scenes, and what a
 * bad path or document leads to. The fixture makes a fresh directory per test, points the root at
 * it and registers a Door component, so tests write small documents and load them back by path
 * without extension. Prefab tests then follow a document through Instantiate into objects, while
 * scene tests step the frame driver, because queued loads happen at the next frame. The root, the
 * component registry and the layer names are global, so what a test changes there has to be put
 * back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/physics/layers.h"
#include "engine/physics/project_layers.h"
#include "tests/engine/recorder.h"
#include "tests/support/frame_driver.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

struct Config {
    int lives = 0;
};
// The JSON library finds this by argument-dependent lookup, so it must stay in the same namespace
// as Config. A missing "lives" key throws, because at() does not fall back to a default.
void from_json(const nlohmann::json& j, Config& c) { c.lives = j.at("lives").get<int>(); }

class Door : public Component {
public:
    float speed = 0.0f;
    std::string label;
    // Points to an object of the same built tree; not owned.
    GameObject* target = nullptr;
    Door* partner = nullptr;
    // Becomes true only if speed and target were already filled in when Awake ran, which is how
    // the test sees the order of building.
    bool sawFieldsInAwake = false;

protected:
    void Awake() override { sawFieldsInAwake = speed > 0.0f && target != nullptr; }
};

class ResourcesTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Process id and test name together keep tests that run at the same time in different
        // processes out of each other's files.
        root = fs::temp_directory_path() / ("heist_res_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Data");
        fs::create_directories(root / "Scenes");
        fs::create_directories(root / "Prefabs");
        fs::create_directories(root / "Settings");
        Resources::SetRoot(root);
        // Runs for each "Game.Door" entry in a document. Absent plain fields get the defaults
        // given here, and references go through ctx, which turns a document id into the matching
        // object of the tree being built.
        ComponentRegistry::Register<Door>("Game.Door", [](Door& d, const nlohmann::json& f, const PrefabContext& ctx) {
            d.speed = f.value("speed", 0.0f);
            d.label = f.value("label", std::string());
            if (f.contains("target")) d.target = ctx.ResolveObject(f["target"]);
            if (f.contains("partner")) d.partner = ctx.ResolveComponent<Door>(f["partner"]);
        });
    }
    void TearDown() override {
        // The registry is global, and this entry is meant for the tests of this fixture alone.
        ComponentRegistry::Unregister("Game.Door");
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) {
        // Binary mode writes the bytes unchanged on all platforms. The stream closes on return, so
        // a test can load the file right after.
        std::ofstream out(root / rel, std::ios::binary);
        out << text;
    }
    fs::path root;
};

TEST_F(ResourcesTest, LoadsTextBytesAndJsonByPathWithoutExtension) {
    // The first three bytes are a UTF-8 byte order mark, which must not show up in the loaded
    // text.
    Write("Data/hello.txt", "\xEF\xBB\xBFhi there");
    // The length is needed: built from the literal alone, the string would end at the leading zero
    // byte and be empty.
    Write("Data/blob.bytes", std::string("\x00\x01\xFF", 3));
    Write("Data/config.json", R"({"lives": 3})");
    Write("Data/broken.json", "{oops");
    EXPECT_EQ(Resources::LoadText("Data/hello"), "hi there");
    EXPECT_EQ(Resources::LoadBytes("Data/blob"), (std::vector<uint8_t>{0, 1, 255}));
    EXPECT_EQ((*Resources::LoadJson("Data/config"))["lives"], 3);
    EXPECT_EQ(Resources::LoadAsset<Config>("Data/config")->lives, 3);
    EXPECT_FALSE(Resources::LoadText("Data/missing").has_value());
    // Capture starts after the lookup of the missing file, so the count below covers the broken
    // one alone.
    LogCapture log;
    EXPECT_FALSE(Resources::LoadJson("Data/broken").has_value());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(ResourcesTest, PathsOutsideTheRootAreRefused) {
    Write("Data/x.txt", "x");
    LogCapture log;
    // The third path would lead back to the existing file, yet it is refused: the ".." counts, not
    // where it ends up.
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "Data/../Data/x", "", "Data//x", "C:/x", "Data\\x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Resources::LoadText(bad).has_value());
    }
    // The plain path to the same file loads, so the refusals above come from the form of the path
    // and not from a missing file.
    EXPECT_TRUE(Resources::LoadText("Data/x").has_value());
}

TEST_F(ResourcesTest, RootComesFromSetterThenEnvironmentThenDefault) {
    fs::path other = root / "other";
    fs::create_directories(other);
    std::ofstream(other / "only_here.txt") << "env";
    // The setter wins while it is set, so it is cleared to let the environment be seen.
    Resources::SetRoot({});
    const char* previous = std::getenv("HEIST_ASSETS_DIR");
    // Copied, because the pointer from getenv may go stale once setenv runs.
    std::string saved = previous ? previous : "";
    ::setenv("HEIST_ASSETS_DIR", other.c_str(), 1);
    EXPECT_EQ(Resources::Root(), other);
    EXPECT_EQ(Resources::LoadText("only_here"), "env");
    ::unsetenv("HEIST_ASSETS_DIR");
    // Here the name is a macro holding the default path, not the variable removed just above.
    EXPECT_EQ(Resources::Root(), fs::path(HEIST_ASSETS_DIR));
    Resources::SetRoot(root);
    EXPECT_EQ(Resources::Root(), root);
    // Put back only if it was set before; otherwise it stays unset, as it was found.
    if (previous) ::setenv("HEIST_ASSETS_DIR", saved.c_str(), 1);
}

TEST_F(ResourcesTest, JsonPrefabBuildsTreeWithFieldsAndReferencesBeforeAwake) {
    // Ids are local to the document and serve its references: {"ref": 2} means the Hinge object
    // and 11 the door on it. Both come later in the text than the fields that use them, so the
    // whole tree must exist before fields are read.
    Write("Prefabs/Gate.json", R"({
        "id": 1, "name": "Gate", "tag": "Door", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "Game.Door", "id": 10, "fields": {"speed": 2.5, "target": {"ref": 2}, "partner": 11}}],
        "children": [
            {"id": 2, "name": "Hinge", "active": false, "scale": [2, 2, 2],
             "components": [{"type": "Game.Door", "id": 11, "enabled": false, "fields": {"label": "hinge"}}]}
        ]
    })");
    auto prefab = Resources::LoadPrefab("Prefabs/Gate");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Gate"), prefab);  // cached
    GameObject* a = Instantiate(prefab);
    GameObject* b = Instantiate(*prefab, Vector3(0, 0, 9), Math::Identity());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Name(), "Gate");
    EXPECT_EQ(a->Tag(), "Door");
    EXPECT_EQ(a->Layer(), 3);
    EXPECT_NEAR(a->GetTransform()->Position().y, 2.0f, 1e-5f);
    // A turn of 90 degrees about y points forward along +x.
    EXPECT_NEAR(a->GetTransform()->Forward().x, 1.0f, 1e-5f);
    // The position passed in replaces the root's own, so z is 9 and not 3.
    EXPECT_NEAR(b->GetTransform()->Position().z, 9.0f, 1e-5f);
    Door* door = a->GetComponent<Door>();
    ASSERT_NE(door, nullptr);
    GameObject* hinge = a->GetTransform()->Find("Hinge")->GetGameObject();
    EXPECT_FALSE(hinge->ActiveSelf());
    EXPECT_FLOAT_EQ(door->speed, 2.5f);
    EXPECT_EQ(door->target, hinge);
    EXPECT_EQ(door->partner, hinge->GetComponent<Door>());
    EXPECT_FALSE(door->partner->Enabled());
    EXPECT_EQ(door->partner->label, "hinge");
    EXPECT_TRUE(door->sawFieldsInAwake);
    // Each copy resolves references inside itself.
    EXPECT_EQ(b->GetComponent<Door>()->target->GetTransform()->Parent(), b->GetTransform());
}

TEST_F(ResourcesTest, MalformedPrefabBuildsNothingAndUnknownTypeIsSkipped) {
    LogCapture log;
    auto bad = Prefab::FromJson(nlohmann::json::parse(
        R"({"name": "Bad", "children": [{"name": "C", "position": [1, 2]}]})"));
    // The two-number position sits on the child, so the build fails below the root. The root must
    // not be left behind: the result is null and the scene stays empty.
    EXPECT_EQ(Instantiate(*bad), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    auto unknown = Prefab::FromJson(nlohmann::json::parse(R"({"name": "U", "components": [{"type": "Nope"}]})"));
    GameObject* u = Instantiate(*unknown);
    ASSERT_NE(u, nullptr);
    // An unknown component type costs that component alone; the object is still made, with a
    // warning.
    EXPECT_TRUE(u->AllComponents().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
}

TEST_F(ResourcesTest, CodeBuiltPrefabRegistersAtPath) {
    // The journal is shared by the whole process, and the full list is compared below.
    EngineTests::Journal().clear();
    Resources::RegisterPrefab("Prefabs/Made", [](GameObject& root) {
        root.AddComponent<EngineTests::Recorder>("M");
        EngineTests::Journal().push_back("built");
        GameObject::Create("Child", root.GetTransform());
    });
    GameObject* made = Instantiate(Resources::LoadPrefab("Prefabs/Made"));
    ASSERT_NE(made, nullptr);
    // The builder sets no name, so the last part of the path is used.
    EXPECT_EQ(made->Name(), "Made");
    EXPECT_EQ(made->GetTransform()->ChildCount(), 1);
    // The recorder is added before "built" is written, yet its Awake comes after: callbacks are
    // held back until the builder returns. There is no Start entry, because no frame has run.
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"built", "M.Awake", "M.OnEnable"}));
}

TEST_F(ResourcesTest, ScenesLoadByNameAtNextFrameSingleOrAdditive) {
    Write("Scenes/First.json", R"({"objects": [{"name": "A", "components": [{"type": "Game.Door"}]}]})");
    Write("Scenes/Second.json", R"({"objects": [{"name": "B"}, {"name": "C"}]})");
    Scene first = SceneManager::LoadSceneNow("First");
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    EXPECT_NE(FindObjectOfType<Door>(), nullptr);

    std::vector<std::string> loaded;
    SceneManager::AddSceneLoadedListener([&](Scene s, LoadSceneMode) { loaded.push_back(s.Name()); });
    SceneManager::LoadScene("Second", LoadSceneMode::Additive);
    // The load is only queued; until the next frame the lookup gives an invalid scene.
    EXPECT_FALSE(SceneManager::GetSceneByName("Second").IsValid());
    driver.Step();
    Scene second = SceneManager::GetSceneByName("Second");
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(second.RootCount(), 2);
    // An additive load adds its scene without making it the active one.
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Second"}));

    // Loads a name that is already open. Single mode drops both open scenes, so the count goes
    // from 2 to 1, the old handle turns invalid and the Door goes with its scene.
    auto op = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Single);
    EXPECT_FALSE(op->IsDone());
    driver.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Succeeded());
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(FindObjectOfType<Door>(), nullptr);

    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Missing").IsValid());
    // The file exists, but the path climbs out of the scene folder and is refused.
    EXPECT_FALSE(SceneManager::LoadSceneNow("../Scenes/Second").IsValid());
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    // A failed load leaves the open scene in place.
    EXPECT_EQ(SceneManager::SceneCount(), 1);
}

TEST_F(ResourcesTest, PackagedBootSceneIsASceneDocument) {
    // With the setter cleared, the path is looked up in the environment's or the default
    // directory, not in this test's.
    Resources::SetRoot({});
    auto boot = Resources::LoadJson("Scenes/Boot");
    ASSERT_TRUE(boot.has_value());
    ASSERT_TRUE((*boot)["objects"].is_array());
    EXPECT_EQ((*boot)["objects"][0]["name"], "Boot");
}

}  // namespace

namespace {

// Layers by name: the project's packaged list names them; a scene gives
// numbers or names, an unknown name is an error and layer 0.
TEST_F(ResourcesTest, LayersByNumberOrProjectNameAndUnknownNamesFallToZero) {
    LogCapture log;
    // Two entries are good. The rest fail for a number out of range, an empty name, a name already
    // taken and a missing number.
    Write("Settings/ProjectLayers.json", R"({"layers": [{"number": 8, "name": "Characters"},
        {"number": 9, "name": "Environment"}, {"number": 40, "name": "TooFar"}, {"number": 10, "name": ""},
        {"number": 11, "name": "Characters"}, {"name": "NoNumber"}]})");
    ASSERT_TRUE(ProjectLayers::Load());
    EXPECT_EQ(log.Count(LogLevel::Error), 4u) << "four bad entries, each skipped";
    EXPECT_EQ(LayerMask::NameToLayer("Characters"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Environment"), 9);
    // The first entry to use a name keeps it, so 11 stays unnamed.
    EXPECT_EQ(LayerMask::LayerToName(11), "");
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5) << "built-in names stay";
    // Starts the count afresh, so that below it covers the prefab alone.
    log.Clear();
    auto prefab = Prefab::FromJson(nlohmann::json::parse(R"({"name": "Root", "layer": "Characters", "children": [
        {"name": "Number", "layer": 9}, {"name": "Unknown", "layer": "Enviroment"}, {"name": "None"}]})"));
    GameObject* built = Instantiate(*prefab);
    ASSERT_NE(built, nullptr);
    Transform* t = built->GetTransform();
    EXPECT_EQ(built->Layer(), 8);
    EXPECT_EQ(t->GetChild(0)->GetGameObject()->Layer(), 9);
    EXPECT_EQ(t->GetChild(1)->GetGameObject()->Layer(), 0);
    // A child without a layer gets 0 and not its parent's 8, and this is no error.
    EXPECT_EQ(t->GetChild(2)->GetGameObject()->Layer(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Enviroment' on 'Unknown'"));
    // A missing list is an error and names nothing more.
    fs::remove(root / "Settings/ProjectLayers.json");
    EXPECT_FALSE(ProjectLayers::Load());
    // Layer names are global; without this the two project names would remain for later tests.
    LayerMask::ResetNames();
}

}  // namespace
