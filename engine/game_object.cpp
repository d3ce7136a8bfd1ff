/*
 * Creates game objects and finds them by name, path or tag. Creating, activating and attaching
 * components go to the object host; the searches here only read. They take the handles of the
 * loaded scenes from the host, go through the roots of each scene and descend through the
 * transforms. An inactive object is never a result, and the walks by plain name or tag pass over
 * its whole subtree too.
 */
#include "engine/game_object.h"

#include <functional>

#include "engine/detail/object_host.h"

namespace Engine {

// m_activeInHierarchy starts false, so the searches below pass over a new object until that flag
// is set.
GameObject::GameObject(std::string name) : m_name(std::move(name)), m_transform(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Detail::Host().CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool active) { Detail::Host().SetObjectActive(this, active); }

bool GameObject::IsPersistent() const { return GetScene().IsPersistent(); }

Scene GameObject::GetScene() const { return Scene(Detail::Host().SceneOf(this)); }

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Detail::Host().AttachComponent(this, std::move(component));
}

// Components marked destroyed can still sit in m_components, so they are filtered out. The
// pointers returned do not own anything.
std::vector<Component*> GameObject::AllComponents() const {
    std::vector<Component*> out;
    for (const auto& c : m_components)
        if (!c->m_destroyed) out.push_back(c.get());
    return out;
}

namespace {
// Parent before children, and one child's subtree before the next child: for A with children B
// (holding C) and D the order is A, B, C, D.
GameObject* FindInTree(GameObject* root, const std::function<bool(GameObject*)>& match) {
    if (!root->ActiveInHierarchy()) return nullptr;
    if (match(root)) return root;
    Transform* t = root->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        if (GameObject* g = FindInTree(t->GetChild(i)->GetGameObject(), match)) return g;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
        // Only the first slash splits the path: "Root/Child/Leaf" looks for a root named "Root"
        // and hands "Child/Leaf" to Transform::Find.
        size_t slash = name.find('/');
    for (int handle : Detail::Host().LoadedScenes()) {
        for (GameObject* root : Scene(handle).GetRootGameObjects()) {
            if (slash != std::string_view::npos) {
                if (root->ActiveInHierarchy() && root->Name() == name.substr(0, slash)) {
                    // When this root lacks the path or its target is inactive, the loop goes on,
                    // as another root may have the same name.
                    Transform* t = root->GetTransform()->Find(name.substr(slash + 1));
                    if (t && t->GetGameObject()->ActiveInHierarchy()) return t->GetGameObject();
                }
                continue;
            }
            if (GameObject* g = FindInTree(root, [&](GameObject* o) { return o->Name() == name; })) return g;
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (int handle : Detail::Host().LoadedScenes())
        for (GameObject* root : Scene(handle).GetRootGameObjects())
            if (GameObject* g = FindInTree(root, [&](GameObject* o) { return o->CompareTag(tag); })) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        if (!o->ActiveInHierarchy()) return;
        if (o->CompareTag(tag)) out.push_back(o);
        Transform* t = o->GetTransform();
        for (int i = 0; i < t->ChildCount(); ++i) visit(t->GetChild(i)->GetGameObject());
    };
    for (int handle : Detail::Host().LoadedScenes())
        for (GameObject* root : Scene(handle).GetRootGameObjects()) visit(root);
    return out;
}

}  // namespace Engine
