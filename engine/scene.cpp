/*
 * Answers each Scene query by passing the stored handle to the object host, so copies of a Scene
 * hold no scene data and see the same state.
 */
#include "engine/scene.h"

#include "engine/detail/object_host.h"

namespace Engine {

bool Scene::IsValid() const { return Detail::Host().IsSceneLoaded(m_handle); }

std::string Scene::Name() const { return Detail::Host().SceneName(m_handle); }

bool Scene::IsPersistent() const { return Detail::Host().IsScenePersistent(m_handle); }

std::vector<GameObject*> Scene::GetRootGameObjects() const { return Detail::Host().SceneRoots(m_handle); }

int Scene::RootCount() const { return Detail::Host().SceneRootCount(m_handle); }

}  // namespace Engine
