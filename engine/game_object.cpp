#include "engine/game_object.h"

#include <functional>

#include "engine/runtime.h"

namespace Engine {

GameObject::GameObject(std::string name) : m_name(std::move(name)), m_transform(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Runtime::Instance().CreateObject(std::move(name), parent, nullptr, false);
}

void GameObject::SetActive(bool active) { Runtime::Instance().SetObjectActive(this, active); }

bool GameObject::IsPersistent() const { return m_scene && m_scene->persistent; }

Scene GameObject::GetScene() const { return m_scene ? Scene(m_scene->handle) : Scene(); }

void GameObject::AttachComponent(std::unique_ptr<Component> component, bool runCallbacks) {
    Runtime::Instance().AttachComponent(this, std::move(component), runCallbacks);
}

std::vector<Component*> GameObject::AllComponents() const {
    std::vector<Component*> out;
    for (const auto& c : m_components)
        if (!c->m_destroyed) out.push_back(c.get());
    return out;
}

namespace {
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
    Runtime& rt = Runtime::Instance();
    size_t slash = name.find('/');
    for (Scene scene : rt.LoadedScenes()) {
        for (GameObject* root : scene.GetRootGameObjects()) {
            if (slash != std::string_view::npos) {
                if (root->ActiveInHierarchy() && root->Name() == name.substr(0, slash)) {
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
    for (Scene scene : Runtime::Instance().LoadedScenes())
        for (GameObject* root : scene.GetRootGameObjects())
            if (GameObject* g = FindInTree(root, [&](GameObject* o) { return o->CompareTag(tag); })) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        if (!o->ActiveInHierarchy()) return;
        if (o->CompareTag(tag)) out.push_back(o);
        Transform* t = o->GetTransform();
        for (int i = 0; i < t->ChildCount(); ++i) visit(t->GetChild(i)->GetGameObject());
    };
    for (Scene scene : Runtime::Instance().LoadedScenes())
        for (GameObject* root : scene.GetRootGameObjects()) visit(root);
    return out;
}

// ---------------------------------------------------------------- Scene

bool Scene::IsValid() const { return Runtime::Instance().FindScene(m_handle) != nullptr; }

std::string Scene::Name() const {
    SceneData* s = Runtime::Instance().FindScene(m_handle);
    return s ? s->name : std::string();
}

bool Scene::IsPersistent() const {
    SceneData* s = Runtime::Instance().FindScene(m_handle);
    return s && s->persistent;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    if (SceneData* s = Runtime::Instance().FindScene(m_handle))
        for (auto& r : s->roots)
            if (r->IsAlive()) out.push_back(r.get());
    return out;
}

int Scene::RootCount() const {
    SceneData* s = Runtime::Instance().FindScene(m_handle);
    return s ? static_cast<int>(s->roots.size()) : 0;
}

}  // namespace Engine
