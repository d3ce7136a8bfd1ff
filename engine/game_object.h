#pragma once
// A named node of a scene: a Transform, a list of owned components, and the
// tag, layer, active and persistent flags. Create objects with
// GameObject::Create; destroy them with Engine::Destroy (end of frame) or
// Engine::DestroyImmediate.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace Engine {

namespace Detail {
class DestructionQueue;
class ObjectTree;
struct SceneData;
}  // namespace Detail

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new active object at the origin: a root of the active scene, or a child of `parent`.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // First active object with the name, or a path "Root/Child" from a root.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    // True when the object lives in the scene kept across scene loads.
    bool IsPersistent() const;
    Scene GetScene() const;

    Transform* GetTransform() { return &m_transform; }
    const Transform* GetTransform() const { return &m_transform; }

    // Adds a component; Awake and OnEnable run at once when the object is
    // active. The pointer stays readable until the end of the frame even if
    // the component destroyed itself in Awake; keep a Ref to check.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Detail::SetClonerFor<T>(*raw);
        AttachComponent(std::move(owned));
        return raw;
    }

    // First live component of type T (or derived), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (!c->m_destroyed)
                if (T* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (!c->m_destroyed)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object, then its children depth-first; inactive objects
    // are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : m_children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Searches this object, then its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->m_parent)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    // All components in order of addition (live ones).
    std::vector<Component*> AllComponents() const;

    GameObject(const GameObject&) = delete;

private:
    friend class Runtime;
    friend class Detail::ObjectTree;
    friend class Detail::DestructionQueue;
    explicit GameObject(std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (const auto& c : m_components)
            if (!c->m_destroyed)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : m_children) child->CollectInChildren<T>(out, includeInactive);
    }
    void AttachComponent(std::unique_ptr<Component> component);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_loading = false;  // being built by a prefab or scene: no callbacks yet
    bool m_destroying = false;
    Transform m_transform;
    // Non-owning: the parent owns this object; the scene owns its roots and
    // outlives them (both are cleared when the object is destroyed).
    GameObject* m_parent = nullptr;
    Detail::SceneData* m_scene = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return m_gameObject ? m_gameObject->GetComponents<T>() : std::vector<T*>{};
}

}  // namespace Engine
