/*
 * Turns scene names into JSON documents and documents into live scenes, on top of the runtime's
 * scene list. LoadScene and LoadSceneAsync only queue a closure; when it runs, it goes through
 * LoadSceneNow, which checks the name and reads the document, to LoadSceneFromJson, which builds,
 * activates and announces the scene. Listeners sit in one shared list that the engine's reset
 * empties.
 */
#include "engine/scene_manager.h"

#include <vector>

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "engine/detail/engine_parts.h"
#include "engine/detail/object_tree.h"
#include "engine/detail/scene_registry.h"
#include "engine/runtime.h"
#include "platform/reset_hooks.h"

namespace Engine {

namespace {

// A function-local static, so the list is built on first use, whatever the order of static
// initialization across files.
std::vector<std::pair<int, SceneManager::LoadedListener>>& Listeners() {
    static std::vector<std::pair<int, SceneManager::LoadedListener>> s_listeners;
    return s_listeners;
}
// ResetState leaves this counter alone, so a token handed out before a reset can't remove a
// listener added after it.
int s_nextToken = 1;

// Keeps a name to a single path component: "Level.1" passes, while "a/b", "c:x" and ".." are
// refused.
bool IsSafeSceneName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':') return false;
    return name != "." && name != "..";
}

}  // namespace

Scene SceneManager::LoadSceneFromJson(const std::string& name, const nlohmann::json& document, LoadSceneMode mode) {
    Runtime& rt = Runtime::Instance();
    // Checked before anything is unloaded, so a document of the wrong type leaves the current
    // scenes in place.
    if (!document.is_object()) {
        Log::Error("Scene '" + name + "' is not a JSON object");
        return Scene();
    }
    // Static because the reference below may bind to it; a document without "objects" then loads
    // as an empty scene.
    static const nlohmann::json s_noObjects = nlohmann::json::array();
    const nlohmann::json& objects = document.contains("objects") ? document["objects"] : s_noObjects;
    if (mode == LoadSceneMode::Single) {
        // LoadedScenes returns its own vector, so unloading inside the loop does not disturb the
        // iteration.
        for (Scene s : rt.LoadedScenes())
            if (!s.IsPersistent()) rt.UnloadScene(s);
    }
    Detail::SceneData* data = Detail::Scenes().Add(name);
    Scene scene(data->handle);
    std::vector<GameObject*> roots;
    // A failed build drops the partly filled scene; no object is activated and no listener is
    // called.
    if (!Detail::BuildObjects(objects, data, roots)) {
        rt.UnloadScene(scene);
        return Scene();
    }
    // Comes before activation, so code run while the objects awake already sees the new scene as
    // active.
    if (mode == LoadSceneMode::Single) rt.SetActiveScene(scene);
    // The "Default" placeholder made when the last scene went is dropped.
    if (mode == LoadSceneMode::Single)
        for (Scene s : rt.LoadedScenes())
            if (s != scene && !s.IsPersistent() && s.Name() == "Default" && s.RootCount() == 0) rt.UnloadScene(s);
    Detail::Tree().ActivateLoaded(roots);
    // Iterates over a copy, so a listener may add or remove listeners during the call; such
    // changes count from the next load.
    auto listeners = Listeners();
    for (auto& [token, fn] : listeners)
        if (fn) fn(scene, mode);
    return scene;
}

Scene SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    if (!IsSafeSceneName(name)) {
        Log::Error("Scene name refused: '" + name + "'");
        return Scene();
    }
    auto document = Resources::LoadJson("Scenes/" + name);
    if (!document) {
        Log::Error("Scene '" + name + "' not found");
        return Scene();
    }
    return LoadSceneFromJson(name, *document, mode);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Detail::QueueSceneLoad([name, mode] { LoadSceneNow(name, mode); });
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    // The closure shares ownership of the operation, so the load completes even if the caller
    // drops its pointer. A failed load also ends with m_done true, but with an invalid scene.
    Detail::QueueSceneLoad([op, name, mode] {
        op->m_scene = LoadSceneNow(name, mode);
        op->m_done = true;
    });
    return op;
}

bool SceneManager::IsLoadableSceneName(const std::string& name) {
    return IsSafeSceneName(name) && Resources::Exists("Scenes/" + name);
}

void SceneManager::UnloadScene(const std::string& name) { UnloadScene(GetSceneByName(name)); }

void SceneManager::UnloadScene(Scene scene) { Runtime::Instance().UnloadScene(scene); }

Scene SceneManager::GetActiveScene() { return Runtime::Instance().ActiveScene(); }

bool SceneManager::SetActiveScene(Scene scene) { return Runtime::Instance().SetActiveScene(scene); }

Scene SceneManager::GetSceneByName(const std::string& name) { return Runtime::Instance().SceneByName(name); }

int SceneManager::SceneCount() { return static_cast<int>(Runtime::Instance().LoadedScenes().size()) - 1; }

int SceneManager::AddSceneLoadedListener(LoadedListener listener) {
    int token = s_nextToken++;
    Listeners().emplace_back(token, std::move(listener));
    return token;
}

void SceneManager::RemoveSceneLoadedListener(int token) {
    std::erase_if(Listeners(), [token](auto& p) { return p.first == token; });
}

void SceneManager::ResetState() { Listeners().clear(); }

namespace {
[[maybe_unused]] const bool s_resetRegistered = Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &SceneManager::ResetState);
}

}  // namespace Engine
