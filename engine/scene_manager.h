#pragma once
// Scenes by name from assets/Scenes/<name>.json ({"objects": [ ... ]}, see
// prefab.h). LoadScene applies at the start of the next frame; LoadSceneNow
// at once (boot). Single mode first unloads every scene but the persistent
// one and makes the new scene active; Additive keeps the active scene.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/routine.h"
#include "engine/scene.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

// Awaitable from a routine; done once the scene was loaded (or failed).
class SceneLoadOperation : public CustomYieldInstruction {
public:
    bool IsDone() const { return m_done; }
    bool Succeeded() const { return m_scene.IsValid(); }
    Scene GetScene() const { return m_scene; }
    bool KeepWaiting() override { return !m_done; }

private:
    friend class SceneManager;
    bool m_done = false;
    Scene m_scene;
};

class SceneManager {
public:
    using LoadedListener = std::function<void(Scene, LoadSceneMode)>;

    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                              LoadSceneMode mode = LoadSceneMode::Single);
    // Answers an invalid scene (and logs) when the file is missing or malformed.
    static Scene LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene LoadSceneFromJson(const std::string& name, const nlohmann::json& document,
                                   LoadSceneMode mode = LoadSceneMode::Single);
    // True when `name` is a name the engine loads (no path characters) and a
    // packaged scene file of that name exists; nothing is read.
    static bool IsLoadableSceneName(const std::string& name);
    static void UnloadScene(const std::string& name);
    static void UnloadScene(Scene scene);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    // Loaded scenes, the persistent one not counted.
    static int SceneCount();

    // Called after a scene's objects were created and awoken.
    static int AddSceneLoadedListener(LoadedListener listener);
    static void RemoveSceneLoadedListener(int token);

    static void ResetState();
};

}  // namespace Engine
