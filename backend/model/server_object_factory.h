#pragma once
// Type ids ("object_type") to record classes: makes an empty record for a type
// id and gives the type id of a class. The first registration of an id stays.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "backend/model/server_object_document.h"

namespace SVServer::Server {

class ServerObjectFactory {
public:
    using Maker = std::shared_ptr<Requests::ServerObjectDocument> (*)();

    // Registers T under `objectType` unless the id is taken, then makes one
    // record of T, which builds T's mapping table and those of its nested records.
    template <class T>
    static void RegisterType(const std::string& objectType) {
        static_assert(std::is_base_of_v<Requests::ServerObjectDocument, T>, "a registered type is a document");
        static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                      "a registered type is concrete with a constructor without arguments");
        if (!AddType(objectType, typeid(T), &Make<T>)) return;
        if (auto probe = CreateInstance(objectType)) probe->GetMappings();
    }

    // A new, empty, unpopulated record of the class registered for the id;
    // none for an id that is none or not registered.
    static std::shared_ptr<Requests::ServerObjectDocument> CreateInstance(std::string_view objectType);
    static std::shared_ptr<Requests::ServerObjectDocument> CreateInstance(const std::string& objectType);
    static std::shared_ptr<Requests::ServerObjectDocument> CreateInstance(const char* objectType);
    static std::shared_ptr<Requests::ServerObjectDocument> CreateInstance(const SVCore::Utils::JsonString& objectType);
    static std::shared_ptr<Requests::ServerObjectDocument> CreateInstance(const std::optional<std::string>& objectType);

    // The first id, in registration order, registered for exactly this class;
    // none when there is none.
    static std::optional<std::string> GetObjectType(std::type_index type);
    static std::optional<std::string> GetObjectType(const Requests::ServerObjectBase& record);
    template <class T>
    static std::optional<std::string> GetObjectType() {
        return GetObjectType(std::type_index(typeid(T)));
    }

    // The registered ids in registration order.
    static std::vector<std::string> GetRegisteredTypes();
    // Forgets every registration; every reset of the service layer's state
    // runs this (a Services reset hook).
    static void Reset();

private:
    template <class T>
    static std::shared_ptr<Requests::ServerObjectDocument> Make() {
        return std::make_shared<T>();
    }
    // False when the id is already registered.
    static bool AddType(const std::string& objectType, std::type_index type, Maker maker);
};

}  // namespace SVServer::Server
