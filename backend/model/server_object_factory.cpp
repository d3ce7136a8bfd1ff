/*
 * Keeps one process-wide lookup from type id to a function that makes an empty record, and from a
 * class back to an id. A registration fills three containers together and a reset empties them
 * together, so they describe the same set of types between calls. Every creation overload ends in
 * the string view lookup, and every overload that can be handed no id answers null before reaching
 * it.
 */
#include "backend/model/server_object_factory.h"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/reset_hooks.h"

namespace SVServer::Server {

namespace {

// Together with std::equal_to<>, the transparent hash lets find() take a string view without
// building a std::string for each lookup.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Registry {
    // Type id → maker of the registered class.
    std::unordered_map<std::string, ServerObjectFactory::Maker, TextHash, std::equal_to<>> idFuncs;
    // Type id → class, in registration order.
    std::vector<std::pair<std::string, std::type_index>> idTypes;
    // Class → its first type id.
    std::unordered_map<std::type_index, std::string> typeIds;
};

// The local static is built on the first call, so a call made during static initialization of
// another source file still finds a usable registry.
Registry& GetRegistry() {
    static Registry s_registry;
    return s_registry;
}

// The types are registered again by every run of the service layer.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &ServerObjectFactory::Reset);

}  // namespace

bool ServerObjectFactory::AddType(const std::string& objectType, std::type_index type, Maker maker) {
    Registry& registry = GetRegistry();
    // A taken id leaves here before the other two containers are touched, so idTypes holds no id
    // twice.
    if (!registry.idFuncs.emplace(objectType, maker).second) return false;
    registry.idTypes.emplace_back(objectType, type);
    // emplace keeps an existing entry: a class registered as "a" and then "b" can be created by
    // both ids but reports "a".
    registry.typeIds.emplace(type, objectType);
    return true;
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(std::string_view objectType) {
    const Registry& registry = GetRegistry();
    auto it = registry.idFuncs.find(objectType);
    return it == registry.idFuncs.end() ? nullptr : it->second();
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(const std::string& objectType) {
    return CreateInstance(std::string_view(objectType));
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(const char* objectType) {
    // The pointer is tested first because building a string view from a null pointer is undefined.
    return objectType ? CreateInstance(std::string_view(objectType)) : nullptr;
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(
    const SVCore::Utils::JsonString& objectType) {
    return CreateInstance(objectType.View());
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(
    const std::optional<std::string>& objectType) {
    return objectType ? CreateInstance(std::string_view(*objectType)) : nullptr;
}

std::optional<std::string> ServerObjectFactory::GetObjectType(std::type_index type) {
    const Registry& registry = GetRegistry();
    auto it = registry.typeIds.find(type);
    if (it == registry.typeIds.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> ServerObjectFactory::GetObjectType(const Requests::ServerObjectBase& record) {
    // typeid on a reference gives the record's run-time class, so an unregistered subclass yields
    // none even when its base is registered.
    return GetObjectType(std::type_index(typeid(record)));
}

std::vector<std::string> ServerObjectFactory::GetRegisteredTypes() {
    std::vector<std::string> ids;
    for (const auto& [id, type] : GetRegistry().idTypes) ids.push_back(id);
    return ids;
}

void ServerObjectFactory::Reset() {
    Registry& registry = GetRegistry();
    registry.idFuncs.clear();
    registry.idTypes.clear();
    registry.typeIds.clear();
}

}  // namespace SVServer::Server
