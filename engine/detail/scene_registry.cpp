/*
 * Owns the scenes and tracks which one is active. The persistent scene is kept apart from the
 * ordinary list: it can be looked up and is listed last, but can be neither activated nor removed.
 * Restart sets up the persistent scene and an ordinary one, and from then on Remove keeps some
 * ordinary scene active.
 */
#include "engine/detail/scene_registry.h"

#include <algorithm>

#include "engine/game_object.h"

namespace Engine::Detail {

SceneData::SceneData() = default;
SceneData::~SceneData() = default;

SceneRegistry::SceneRegistry() { Restart(); }
SceneRegistry::~SceneRegistry() = default;

// m_nextHandle is not reset, so a handle kept from before a restart finds no scene instead of a
// new one.
void SceneRegistry::Restart() {
    Clear();
    m_persistent = std::make_unique<SceneData>();
    m_persistent->handle = m_nextHandle++;
    m_persistent->name = "DontDestroyOnLoad";
    m_persistent->persistent = true;
    m_active = Add("Default");
}

void SceneRegistry::Clear() {
    m_scenes.clear();
    m_persistent.reset();
    m_active = nullptr;
}

SceneData* SceneRegistry::Add(const std::string& name) {
    auto s = std::make_unique<SceneData>();
    s->handle = m_nextHandle++;
    s->name = name;
    SceneData* raw = s.get();
    m_scenes.push_back(std::move(s));
    return raw;
}

SceneData* SceneRegistry::Find(int handle) const {
    if (handle == 0) return nullptr;
    for (auto& s : m_scenes)
        if (s->handle == handle) return s.get();
    if (m_persistent && m_persistent->handle == handle) return m_persistent.get();
    return nullptr;
}

bool SceneRegistry::SetActive(SceneData* scene) {
    if (!scene || scene->persistent) return false;
    m_active = scene;
    return true;
}

std::vector<Scene> SceneRegistry::Loaded() const {
    std::vector<Scene> out;
    for (auto& s : m_scenes) out.emplace_back(s->handle);
    if (m_persistent) out.emplace_back(m_persistent->handle);
    return out;
}

// With duplicate names the scene added first wins, and an ordinary scene hides the persistent one.
Scene SceneRegistry::ByName(const std::string& name) const {
    for (auto& s : m_scenes)
        if (s->name == name) return Scene(s->handle);
    if (m_persistent && m_persistent->name == name) return Scene(m_persistent->handle);
    return Scene();
}

std::vector<SceneData*> SceneRegistry::All() const {
    std::vector<SceneData*> out;
    for (auto& s : m_scenes) out.push_back(s.get());
    if (m_persistent) out.push_back(m_persistent.get());
    return out;
}

void SceneRegistry::Remove(SceneData* scene) {
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [scene](auto& s) { return s.get() == scene; });
    if (it == m_scenes.end()) return;
    // Keeps the scene alive until the function returns, so its destructor runs when the list and
    // the active scene are already settled.
    std::unique_ptr<SceneData> owned = std::move(*it);
    m_scenes.erase(it);
    // Removing the only scene while it is active adds a fresh "Default"; otherwise the oldest
    // remaining scene takes over.
    if (m_active == scene) m_active = m_scenes.empty() ? Add("Default") : m_scenes.front().get();
}

}  // namespace Engine::Detail
