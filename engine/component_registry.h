#pragma once
// Component types by name, so that prefabs and scenes (JSON) can create them
// and read their fields. Register each type once at start-up (or in a test):
//
//   Engine::ComponentRegistry::Register<Door>("Door",
//       [](Door& d, const nlohmann::json& fields, const Engine::PrefabContext& ctx) {
//           d.SetSpeed(fields.value("speed", 1.0f));
//           d.SetTarget(ctx.ResolveObject(fields.value("target", nlohmann::json())));
//       });
//
// The default name is the full dotted type name (Engine::TypeName<T>()).
// Registrations are type metadata: they survive Runtime::Reset.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/type_name.h"

namespace Engine {

class GameObject;

// Resolves "references by id" while a prefab or scene is read. A reference
// is either the id number itself or {"ref": id}.
class PrefabContext {
public:
    GameObject* ObjectById(int64_t id) const;
    Component* ComponentById(int64_t id) const;
    GameObject* ResolveObject(const nlohmann::json& value) const;
    Component* ResolveComponentBase(const nlohmann::json& value) const;
    template <class T>
    T* ResolveComponent(const nlohmann::json& value) const {
        return dynamic_cast<T*>(ResolveComponentBase(value));
    }
    // The JSON of the whole prefab or scene being read.
    const nlohmann::json* Document() const { return m_document; }

    // Filled by the reader.
    void AddObject(int64_t id, GameObject* object) { m_objects.emplace_back(id, object); }
    void AddComponent(int64_t id, Component* component) { m_components.emplace_back(id, component); }
    void SetDocument(const nlohmann::json* document) { m_document = document; }

private:
    std::vector<std::pair<int64_t, GameObject*>> m_objects;
    std::vector<std::pair<int64_t, Component*>> m_components;
    const nlohmann::json* m_document = nullptr;
};

using FieldReader = std::function<void(Component&, const nlohmann::json&, const PrefabContext&)>;

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        FieldReader read;
    };

    template <class T>
    static void Register(std::string name, std::function<void(T&, const nlohmann::json&, const PrefabContext&)> reader = {}) {
        Entry e;
        e.name = std::move(name);
        e.create = [] {
            auto c = std::unique_ptr<Component>(new T());
            Detail::SetClonerFor<T>(*c);
            return c;
        };
        if (reader)
            e.read = [reader](Component& c, const nlohmann::json& fields, const PrefabContext& ctx) {
                reader(static_cast<T&>(c), fields, ctx);
            };
        Add(std::move(e));
    }
    template <class T>
    static void Register() {
        Register<T>(TypeName<T>());
    }

    static void Add(Entry entry);
    static const Entry* Find(const std::string& name);
    static bool IsRegistered(const std::string& name) { return Find(name) != nullptr; }
    static void Unregister(const std::string& name);
};

}  // namespace Engine
