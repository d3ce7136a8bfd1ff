/*
 * Builds object trees from JSON, from builder functions or by copying live objects. For JSON,
 * BuildNode first creates objects and components and queues their field data; BuildTrees then
 * works through the queue, so references by id resolve whatever their order in the document.
 * Cloning likewise copies the whole tree before OnCloned runs, with CloneMap linking originals to
 * copies. The Instantiate overloads end in ActivateLoaded, whereas Prefab::Build and BuildObjects
 * return their trees without that step.
 */
#include "engine/prefab.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/detail/destruction_queue.h"
#include "engine/detail/engine_parts.h"
#include "engine/detail/object_tree.h"
#include "engine/detail/scene_registry.h"
#include "engine/log.h"
#include "engine/physics/layers.h"

namespace Engine {

using nlohmann::json;

// ---------------------------------------------------------------- context

GameObject* PrefabContext::ObjectById(int64_t id) const {
    // Entries are searched in the order they were added, so with a duplicate id the first one
    // found wins.
    for (auto& [k, v] : m_objects)
        if (k == id) return v;
    return nullptr;
}

Component* PrefabContext::ComponentById(int64_t id) const {
    for (auto& [k, v] : m_components)
        if (k == id) return v;
    return nullptr;
}

namespace {
// Accepts a bare 7 or {"ref": 7}. On any other form it returns false and leaves id untouched.
bool RefId(const json& value, int64_t& id) {
    if (value.is_number_integer()) {
        id = value.get<int64_t>();
        return true;
    }
    if (value.is_object() && value.contains("ref") && value["ref"].is_number_integer()) {
        id = value["ref"].get<int64_t>();
        return true;
    }
    return false;
}
}  // namespace

GameObject* PrefabContext::ResolveObject(const json& value) const {
    int64_t id = 0;
    if (!RefId(value, id)) return nullptr;
    // Objects are tried before components, so an id used by both means the object. A component's
    // id stands for the object that owns it.
    if (GameObject* g = ObjectById(id)) return g;
    if (Component* c = ComponentById(id)) return c->GetGameObject();
    return nullptr;
}

Component* PrefabContext::ResolveComponentBase(const json& value) const {
    int64_t id = 0;
    if (!RefId(value, id)) return nullptr;
    return ComponentById(id);
}

// ---------------------------------------------------------------- building

namespace {

// A component whose fields are still to be read. The fields pointer leads into the JSON document
// or to EmptyObject, so the document must stay alive and unchanged until the queue has been worked
// through.
struct PendingRead {
    Component* component;
    const json* fields;
    const ComponentRegistry::Entry* entry;
};

Vector3 ReadVector3(const json& v, const char* what) {
    // The exception ends the whole build: BuildTrees catches it, logs it and discards what was
    // made so far.
    if (!v.is_array() || v.size() != 3) throw std::runtime_error(std::string(what) + " must be [x, y, z]");
    return Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// A layer by number or by one of the project's layer names (physics/project_layers.h);
// an unknown name is an error and the object stays on layer 0.
int ReadLayer(const json& node, const GameObject& go) {
    if (!node.contains("layer")) return 0;
    const json& layer = node["layer"];
    if (layer.is_string()) {
        const std::string name = layer.get<std::string>();
        const int number = LayerMask::NameToLayer(name);
        if (number >= 0) return number;
        Log::Error("Unknown layer name '" + name + "' on '" + go.Name() + "'; layer 0 used");
        return 0;
    }
    // A value that is neither text nor a number makes get throw, which fails the build, unlike an
    // unknown name.
    return layer.get<int>();
}

// The object is static because PendingRead keeps its address after BuildNode has returned; a local
// or temporary would leave that pointer dangling.
const json& EmptyObject() {
    static const json s_empty = json::object();
    return s_empty;
}

// Creates one object with its components and then, by recursion, its children. Bad structure
// throws and is handled in BuildTrees. Component fields are only queued in reads, parents before
// children, because the objects they refer to may not exist yet.
GameObject* BuildNode(const json& node, Transform* parent, Detail::SceneData* scene, PrefabContext& ctx,
                      std::vector<PendingRead>& reads, std::vector<GameObject*>* roots) {
    if (!node.is_object()) throw std::runtime_error("an object entry is not a JSON object");
    Detail::ObjectTree& tree = Detail::Tree();
    GameObject* go = tree.CreateObject(node.value("name", std::string("GameObject")), parent, scene, true);
    // Recorded before anything below can throw, so that DiscardBuilt also finds a half-built tree.
    // Children pass a null list, which keeps roots to the top-level objects.
    if (roots) roots->push_back(go);
    go->SetTag(node.value("tag", std::string("Untagged")));
    go->SetLayer(ReadLayer(node, *go));
    go->SetActive(node.value("active", true));
    Transform* t = go->GetTransform();
    if (node.contains("position")) t->SetLocalPosition(ReadVector3(node["position"], "position"));
    if (node.contains("rotation")) {
        const json& r = node["rotation"];
        // Four numbers are a quaternion whose last number goes first into the constructor: [0, 0,
        // 0, 1] becomes Quaternion(1, 0, 0, 0). Any other form is taken as Euler angles and throws
        // unless it is a list of three.
        if (r.is_array() && r.size() == 4)
            t->SetLocalRotation(Quaternion(r[3].get<float>(), r[0].get<float>(), r[1].get<float>(), r[2].get<float>()));
        else
            t->SetLocalEulerAngles(ReadVector3(r, "rotation"));
    }
    if (node.contains("scale")) t->SetLocalScale(ReadVector3(node["scale"], "scale"));
    if (node.contains("id")) ctx.AddObject(node["id"].get<int64_t>(), go);

    if (node.contains("components")) {
        const json& list = node["components"];
        if (!list.is_array()) throw std::runtime_error("components must be a list");
        for (const json& cj : list) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                throw std::runtime_error("a component entry needs a \"type\" text");
            std::string type = cj["type"].get<std::string>();
            const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
            // A skipped component never gets its id into the context, so references to it resolve
            // to null while the rest of the object is still built.
            if (!entry) {
                Log::Warning("Unknown component type '" + type + "' on '" + go->Name() + "' skipped");
                continue;
            }
            std::unique_ptr<Component> owned = entry->create();
            // The raw pointer is taken before the move, since owned is empty once the component
            // has been attached.
            Component* c = owned.get();
            tree.AttachComponent(go, std::move(owned), false);
            c->SetEnabled(cj.value("enabled", true));
            if (cj.contains("id")) ctx.AddComponent(cj["id"].get<int64_t>(), c);
            // This must point at the document's own value; a copy made here would be gone before
            // the queued read.
            const json* fields = cj.contains("fields") ? &cj["fields"] : &EmptyObject();
            if (!fields->is_object()) throw std::runtime_error("fields of '" + type + "' must be an object");
            if (entry->read) reads.push_back({c, fields, entry});
        }
    }
    if (node.contains("children")) {
        const json& children = node["children"];
        if (!children.is_array()) throw std::runtime_error("children must be a list");
        for (const json& child : children) BuildNode(child, t, scene, ctx, reads, nullptr);
    }
    return go;
}

void DiscardBuilt(const std::vector<GameObject*>& roots) {
    // Nothing was awoken: the objects go without callbacks.
    for (GameObject* g : roots)
        if (g && g->IsAlive()) Detail::Destruction().DestroyObjectNow(g);
}

// Builds all nodes or none. One context serves the whole list, so an object under one root can
// refer to an id under another. On failure the objects already made are destroyed and roots comes
// back empty.
bool BuildTrees(const json& document, const std::vector<const json*>& nodes, Transform* parent, Detail::SceneData* scene,
                std::vector<GameObject*>& roots, const std::string& what) {
    PrefabContext ctx;
    ctx.SetDocument(&document);
    std::vector<PendingRead> reads;
    try {
        for (const json* n : nodes) BuildNode(*n, parent, scene, ctx, reads, &roots);
        // Runs only after every node has been created, so a field may name an object that stands
        // later in the document.
        for (auto& r : reads) r.entry->read(*r.component, *r.fields, ctx);
    } catch (const std::exception& e) {
        Log::Error("Could not build '" + what + "': " + e.what());
        DiscardBuilt(roots);
        // The pointers lead to discarded objects, so the caller must not get them back.
        roots.clear();
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::FromJson(json tree, std::string path) {
    auto p = std::make_shared<Prefab>();
    p->m_isJson = true;
    p->m_json = std::move(tree);
    p->m_path = std::move(path);
    return p;
}

std::shared_ptr<Prefab> Prefab::FromBuilder(std::string name, Builder builder) {
    auto p = std::make_shared<Prefab>();
    p->m_name = std::move(name);
    // A builder prefab has no resource path; its name fills in so that error messages can still
    // identify it.
    p->m_path = p->m_name;
    p->m_builder = std::move(builder);
    return p;
}

// Returns the root before ActivateLoaded has been run on it, which lets the caller still adjust
// it, or null after a logged failure. The JSON form passes itself as the only node, so the first
// root is the whole result.
GameObject* Prefab::Build(Transform* parent, Detail::SceneData* scene) const {
    if (m_isJson) {
        std::vector<GameObject*> roots;
        if (!BuildTrees(m_json, {&m_json}, parent, scene, roots, m_path)) return nullptr;
        return roots.empty() ? nullptr : roots.front();
    }
    GameObject* root = Detail::Tree().CreateObject(m_name, parent, scene, true);
    try {
        if (m_builder) m_builder(*root);
    } catch (const std::exception& e) {
        Log::Error("Could not build '" + m_path + "': " + e.what());
        DiscardBuilt({root});
        return nullptr;
    }
    return root;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    GameObject* root = prefab.Build(parent, nullptr);
    if (root) Detail::Tree().ActivateLoaded({root});
    return root;
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    GameObject* root = prefab.Build(parent, nullptr);
    if (!root) return nullptr;
    // Replaces the root pose built from the prefab. It comes before ActivateLoaded so that code
    // run by the activation already sees the final position and rotation.
    root->GetTransform()->SetPositionAndRotation(position, rotation);
    Detail::Tree().ActivateLoaded({root});
    return root;
}

GameObject* Instantiate(const std::shared_ptr<const Prefab>& prefab, Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate of a missing prefab");
        return nullptr;
    }
    return Instantiate(*prefab, parent);
}

// ---------------------------------------------------------------- cloning

GameObject* CloneMap::Find(const GameObject* original) const {
    // Null means the object was not part of the copied tree, which lets OnCloned tell references
    // inside the tree from those leading out of it.
    for (auto& [k, v] : m_objects)
        if (k == original) return v;
    return nullptr;
}

Component* CloneMap::Find(const Component* original) const {
    for (auto& [k, v] : m_components)
        if (k == original) return v;
    return nullptr;
}

namespace {
// Copies an object, its components and its descendants, noting each pair in the map. References
// held by the copied components are not adjusted here, since their targets may not have been
// copied yet; that is left to OnCloned.
GameObject* CloneNode(const GameObject* original, Transform* parent, Detail::SceneData* scene, CloneMap& map) {
    Detail::ObjectTree& tree = Detail::Tree();
    GameObject* copy = tree.CreateObject(original->Name(), parent, scene, true);
    map.AddObject(original, copy);
    copy->SetTag(original->Tag());
    copy->SetLayer(original->Layer());
    copy->SetActive(original->ActiveSelf());
    const Transform* from = original->GetTransform();
    Transform* to = copy->GetTransform();
    to->SetLocalPosition(from->LocalPosition());
    to->SetLocalRotation(from->LocalRotation());
    to->SetLocalScale(from->LocalScale());
    for (Component* c : original->AllComponents()) {
        Component::Cloner cloner = c->GetCloner();
        // A component without a cloner is left out of the map too, so looking it up later gives
        // null.
        if (!cloner) {
            Log::Warning("Component " + std::string(typeid(*c).name()) + " on '" + original->Name() +
                         "' cannot be copied; left out of the clone");
            continue;
        }
        std::unique_ptr<Component> owned = cloner(*c);
        Component* raw = owned.get();
        tree.AttachComponent(copy, std::move(owned), false);
        map.AddComponent(c, raw);
    }
    for (int i = 0; i < from->ChildCount(); ++i)
        CloneNode(from->GetChild(i)->GetGameObject(), to, scene, map);
    return copy;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate of a missing object");
        return nullptr;
    }
    CloneMap map;
    GameObject* root = CloneNode(original, parent, nullptr, map);
    // Held as Ref because OnCloned is arbitrary code that may destroy another copy; Get then
    // yields null and that one is passed over.
    std::vector<Ref<Component>> copies;
    std::vector<GameObject*> objects{root};
    // Walks the copy level by level while the list grows: a root with two children starts at size
    // 1 and reaches 3 during the first pass. An index is used because push_back can invalidate
    // iterators.
    for (size_t i = 0; i < objects.size(); ++i) {
        for (Component* c : objects[i]->AllComponents()) copies.emplace_back(c);
        Transform* t = objects[i]->GetTransform();
        for (int k = 0; k < t->ChildCount(); ++k) objects.push_back(t->GetChild(k)->GetGameObject());
    }
    for (auto& r : copies)
        if (Component* c = r.Get()) {
            // The map is complete by now, so references in either direction can be resolved. An
            // exception is logged for its component alone; the others still get their call and the
            // clone is still activated.
            try {
                c->OnCloned(map);
            } catch (const std::exception& e) {
                Log::Exception(std::string("OnCloned: ") + e.what());
            }
        }
    Detail::Tree().ActivateLoaded({root});
    return root;
}

namespace Detail {
// Builds a scene's top-level objects in one BuildTrees call, so ids are shared across them and one
// bad entry discards them all. An empty list succeeds with no roots.
bool BuildObjects(const json& objects, Detail::SceneData* scene, std::vector<GameObject*>& roots) {
    if (!objects.is_array()) {
        Log::Error("Scene objects must be a list");
        return false;
    }
    std::vector<const json*> nodes;
    // The loop variable must be a reference: the stored addresses have to lead into the list
    // itself, not to a copy that ends with each pass.
    for (const json& n : objects) nodes.push_back(&n);
    return BuildTrees(objects, nodes, nullptr, scene, roots, scene ? scene->name : std::string("scene"));
}
}  // namespace Detail

}  // namespace Engine
