#pragma once
// Engine-internal: what game objects, components, transforms and scene
// handles ask of the engine that owns them. They sit below the object tree
// (which needs their insides), so they reach it only through this face; the
// object tree implements it and Host() answers the running engine's tree,
// which lives for the whole process.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/detail/internal_only.h"
#include "engine/routine.h"

namespace Engine {
class Component;
class GameObject;
class Transform;
}  // namespace Engine

namespace Engine::Detail {

class IObjectHost {
public:
    virtual ~IObjectHost() = default;

    // Objects and components (creation callbacks run at once where due).
    virtual GameObject* CreateObject(std::string name, Transform* parent) = 0;
    virtual void AttachComponent(GameObject* owner, std::unique_ptr<Component> component) = 0;
    virtual void SetObjectActive(GameObject* object, bool active) = 0;
    virtual void SetComponentEnabled(Component* component, bool enabled) = 0;
    virtual const std::string& NameOf(const GameObject* object) const = 0;
    virtual Transform* TransformOf(const GameObject* object) const = 0;

    // The tree.
    virtual Transform* ParentOf(const Transform* transform) const = 0;
    virtual int ChildCount(const Transform* transform) const = 0;
    virtual Transform* ChildAt(const Transform* transform, int index) const = 0;
    // A live descendant by a path of names separated by "/".
    virtual Transform* FindDescendant(const Transform* transform, std::string_view path) const = 0;
    virtual int SiblingIndex(const Transform* transform) const = 0;
    virtual void Reparent(GameObject* object, GameObject* newParent, int siblingIndex) = 0;
    virtual void SetSiblingIndex(GameObject* object, int index) = 0;

    // Scenes, by handle (0: none).
    virtual int SceneOf(const GameObject* object) const = 0;
    // Handles of the loaded scenes in load order, the persistent scene last.
    virtual std::vector<int> LoadedScenes() const = 0;
    virtual bool IsSceneLoaded(int handle) const = 0;
    virtual std::string SceneName(int handle) const = 0;
    virtual bool IsScenePersistent(int handle) const = 0;
    virtual std::vector<GameObject*> SceneRoots(int handle) const = 0;
    virtual int SceneRootCount(int handle) const = 0;

    // Routines hosted by a component.
    virtual RoutineHandle StartRoutine(Component* host, Routine routine) = 0;
    virtual void StopRoutine(RoutineHandle handle) = 0;
    virtual void StopAllRoutines(const Component* host) = 0;
};

IObjectHost& Host();

}  // namespace Engine::Detail
