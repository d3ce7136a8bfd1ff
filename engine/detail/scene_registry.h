#pragma once
// Engine-internal: the loaded scenes (in load order), the scene kept across
// loads ("DontDestroyOnLoad") and the active scene. Scenes own their root
// objects; the registry hands out handles (Scene) and never reuses one.

#include <memory>
#include <string>
#include <vector>

#include "engine/detail/internal_only.h"
#include "engine/scene.h"

namespace Engine {
class GameObject;
}

namespace Engine::Detail {

struct SceneData {
    int handle = 0;
    std::string name;
    bool persistent = false;
    std::vector<std::unique_ptr<GameObject>> roots;

    SceneData();
    ~SceneData();
};

class SceneRegistry {
public:
    SceneRegistry();
    ~SceneRegistry();
    SceneRegistry(const SceneRegistry&) = delete;
    SceneRegistry& operator=(const SceneRegistry&) = delete;

    // A fresh start: the persistent scene and an empty active "Default" scene.
    void Restart();
    // Drops every scene (their roots must have been destroyed already).
    void Clear();

    SceneData* Add(const std::string& name);
    SceneData* Find(int handle) const;
    SceneData* Find(Scene scene) const { return Find(scene.Handle()); }
    SceneData* Persistent() const { return m_persistent.get(); }
    SceneData* Active() const { return m_active; }
    // False for the persistent scene and for unknown scenes.
    bool SetActive(SceneData* scene);
    // Loaded scenes in load order, the persistent scene last.
    std::vector<Scene> Loaded() const;
    Scene ByName(const std::string& name) const;
    // Every scene, the persistent one last (for teardown).
    std::vector<SceneData*> All() const;

    // Forgets a non-persistent scene whose roots are gone; a new active scene
    // is picked (a fresh "Default" one when none is left).
    void Remove(SceneData* scene);

private:
    std::vector<std::unique_ptr<SceneData>> m_scenes;
    std::unique_ptr<SceneData> m_persistent;
    SceneData* m_active = nullptr;
    int m_nextHandle = 1;
};

}  // namespace Engine::Detail
