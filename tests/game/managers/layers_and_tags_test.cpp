// The game's layer and tag names against the packaged project layers and the
// packaged scenes and prefabs: the casts and trigger tests select by these
// names, so a misspelt one in either place silently selects nothing.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/physics/layers.h"
#include "engine/resources.h"
#include "game/game_layer.h"
#include "engine/camera.h"
#include "game/names/layers.h"
#include "game/names/tags.h"
#include "tests/support/frame_driver.h"

namespace {

// Kept by hand and used by both tests: a name left out here is not looked up in the first, and a
// packaged file using it fails the second.
const std::vector<std::string> LAYERS = {Layers::DEFAULT,   Layers::CHARACTERS, Layers::ENVIRONMENT,
                                         Layers::ENVIRONMENT_NO_RAGDOLL, Layers::TRIGGERS, Layers::RAGDOLL,
                                         Layers::OBSTACLE_TRIGGER, Layers::DROPPABLE, Layers::GLASS};
const std::vector<std::string> TAGS = {Tags::SNAP_TRIGGER, Tags::ROTATION_TRIGGER, Tags::PLAYER,
                                       Tags::OBSTACLE_TRIGGER, Tags::TREASURE, Tags::LOOK_AT_TRIGGER,
                                       Tags::GENERIC_TRIGGER, Tags::DROPPABLE};

class LayersAndTagsTest : public TestSupport::EngineTest {};

TEST_F(LayersAndTagsTest, EveryLayerNameHasItsOwnProjectLayer) {
    // Installed first, so that the lookups below have the project's layers to search.
    GameLayer::Install();
    std::set<int> numbers;
    for (const std::string& name : LAYERS) {
        // A name without a layer gives a negative number.
        const int number = Engine::LayerMask::NameToLayer(name);
        EXPECT_GE(number, 0) << name;
        numbers.insert(number);
    }
    // The set drops repeats, so nine names need nine different numbers; two names on one layer
    // would leave eight.
    EXPECT_EQ(numbers.size(), LAYERS.size()) << "no two names share a layer";
}

TEST_F(LayersAndTagsTest, PackagedScenesAndPrefabsUseOnlyTheGameNames) {
    const std::set<std::string> layers(LAYERS.begin(), LAYERS.end());
    std::set<std::string> tags(TAGS.begin(), TAGS.end());
    tags.insert("Untagged");
    tags.insert(Engine::Camera::MAIN_CAMERA_TAG);  // the engine's own: Camera::Main finds the camera by it
    // Also kept by hand: a new scene or prefab is checked only once it is added here.
    const std::vector<std::string> files = {"Scenes/Boot",     "Scenes/Level_01", "Scenes/Level_02", "Scenes/Level_03",
                                            "Scenes/Level_04", "Scenes/Level_05", "Prefabs/Player",  "Prefabs/PropCops"};
    for (const std::string& file : files) {
        const auto tree = Engine::Resources::LoadJson(file);
        // Stops the test at a file that fails to load, since the tree is dereferenced below; wrong
        // names are only recorded, so one run reports them all.
        ASSERT_TRUE(tree.has_value()) << file;
        // A std::function because the lambda calls itself by name to reach every depth of the
        // tree.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.is_object()) {
                // The key is tested first, as reading a missing key of a const object is not
                // allowed; a value that is no string is passed over.
                if (node.contains("layer") && node["layer"].is_string()) {
                    EXPECT_TRUE(layers.count(node["layer"].get<std::string>())) << file << ": " << node["layer"];
                }
                if (node.contains("tag") && node["tag"].is_string()) {
                    EXPECT_TRUE(tags.count(node["tag"].get<std::string>())) << file << ": " << node["tag"];
                }
            }
            // Holds for objects and arrays alike, and iterating an object yields its values; plain
            // values end the recursion.
            if (node.is_structured())
                for (const auto& child : node) walk(child);
        };
        walk(*tree);
    }
}

}  // namespace
