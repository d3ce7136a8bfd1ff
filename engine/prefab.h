#pragma once
// Prefabs: object trees to instantiate, read from JSON or built by code.
//
// JSON form of one object (all keys optional but "name"):
//   { "id": 1, "name": "Door", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees) or
//     [x, y, z, w] (quaternion), "scale": [x, y, z],
//     "components": [ { "type": "Door", "id": 2, "enabled": true, "fields": { ... } } ],
//     "children": [ ... ] }
// "layer" is a number or a layer name ("Characters", see physics/project_layers.h);
// an unknown name is logged as an error and gives layer 0.
// A prefab file is one such object; a scene file is {"objects": [ ... ]}.
// Field readers run after every object and component of the tree exists, so
// references by id may point anywhere in the tree. Awake/OnEnable run after
// all fields are read, in execution order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/scene.h"

namespace Engine {

class Component;
class GameObject;
class Transform;
namespace Detail {
struct SceneData;
}  // namespace Detail

class Prefab {
public:
    using Builder = std::function<void(GameObject& root)>;

    static std::shared_ptr<Prefab> FromJson(nlohmann::json tree, std::string path = {});
    // `builder` fills a fresh root object (named `name`); callbacks run after it returns.
    static std::shared_ptr<Prefab> FromBuilder(std::string name, Builder builder);

    const std::string& Path() const { return m_path; }
    const nlohmann::json* Json() const { return m_isJson ? &m_json : nullptr; }

    // Builds the tree (no callbacks yet) under parent, or as a root of `scene`
    // (the active scene when null). Answers nullptr, and logs, when the JSON is malformed.
    GameObject* Build(Transform* parent, Detail::SceneData* scene) const;

private:
    std::string m_path;
    bool m_isJson = false;
    nlohmann::json m_json;
    std::string m_name;
    Builder m_builder;
};

// Original-to-copy lookup handed to Component::OnCloned.
class CloneMap {
public:
    GameObject* Find(const GameObject* original) const;
    Component* Find(const Component* original) const;
    template <class T>
    T* FindComponent(const T* original) const {
        return static_cast<T*>(Find(static_cast<const Component*>(original)));
    }
    // The copy when the original is inside the cloned tree, else the original.
    GameObject* Map(GameObject* original) const {
        GameObject* g = Find(original);
        return g ? g : original;
    }
    template <class T>
    T* Map(T* original) const {
        T* c = FindComponent(original);
        return c ? c : original;
    }

    void AddObject(const GameObject* original, GameObject* copy) { m_objects.emplace_back(original, copy); }
    void AddComponent(const Component* original, Component* copy) { m_components.emplace_back(original, copy); }

private:
    std::vector<std::pair<const GameObject*, GameObject*>> m_objects;
    std::vector<std::pair<const Component*, Component*>> m_components;
};

// A deep copy of a live object tree (names, tags, layers, active flags, poses,
// components by copy construction). Components that cannot be copied are
// left out with a warning. Awake/OnEnable run before this returns.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

// A new copy of the prefab; Awake/OnEnable of its components run before this returns.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<const Prefab>& prefab, Transform* parent = nullptr);

namespace Detail {
// Builds the given object trees (JSON array) as roots of `scene`; no callbacks.
// Answers false and builds nothing when the JSON is malformed.
bool BuildObjects(const nlohmann::json& objects, SceneData* scene, std::vector<GameObject*>& roots);
}  // namespace Detail

}  // namespace Engine
