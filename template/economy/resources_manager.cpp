/*
 * Holds the registered counters in a map that mirrors the key-value store. Lookups go through
 * Find, which logs unknown ids, and changes to a registered value end in Store, which saves,
 * updates the map and notifies, in that order.
 */
#include "template/economy/resources_manager.h"

#include <utility>

#include "engine/log.h"
#include "template/behaviours/key_value_store_extension.h"
#include "template/economy/wealth_arithmetic.h"

// Registering an id again reloads it from the store and raises the event again. A negative saved
// value becomes 0 in memory only; the stored text changes with the next Store.
void ResourcesManager::RegisterResource(const std::string& resourceId) {
    int64_t value = KeyValueStoreExtension::GetLong(PREFS_RESOURCE + resourceId, 0);
    if (value < 0) value = 0;
    m_resourcesValues[resourceId] = value;
    ResourceValueChanged.Raise(resourceId, value);
}

const int64_t* ResourcesManager::Find(std::string_view resourceId) const {
    auto found = m_resourcesValues.find(resourceId);
    if (found != m_resourcesValues.end()) return &found->second;
    Engine::Log::Error("Resource \"" + std::string(resourceId) + "\" is not registered");
    return nullptr;
}

int64_t* ResourcesManager::Find(std::string_view resourceId) {
    // Dropping const is allowed because this overload runs on a non-const manager.
    return const_cast<int64_t*>(std::as_const(*this).Find(resourceId));
}

int64_t ResourcesManager::GetResource(std::string_view resourceId) const {
    const int64_t* held = Find(resourceId);
    return held ? *held : 0;
}

void ResourcesManager::Store(const std::string& resourceId, int64_t& held, int64_t value) {
    KeyValueStoreExtension::SetLong(PREFS_RESOURCE + resourceId, value);
    // Set before the event, so a listener calling GetResource reads the new value.
    held = value;
    ResourceValueChanged.Raise(resourceId, value);
}

void ResourcesManager::Add(const std::string& resourceId, int64_t value) {
    if (int64_t* held = Find(resourceId)) Store(resourceId, *held, WealthArithmetic::Add(*held, value));
}

void ResourcesManager::OverrideValue(const std::string& resourceId, int64_t newValue) {
    if (int64_t* held = Find(resourceId)) Store(resourceId, *held, newValue < 0 ? 0 : newValue);
}

bool ResourcesManager::Purchase(const std::string& resourceId, int64_t cost) {
    int64_t* held = Find(resourceId);
    // The cost check comes before the subtraction, as a negative cost would raise the value. A
    // cost of 0 passes, and still saves and raises.
    if (!held || !WealthArithmetic::CostIsValid(cost) || *held < cost) return false;
    Store(resourceId, *held, *held - cost);
    return true;
}

bool ResourcesManager::CanAfford(std::string_view resourceId, int64_t cost) const {
    const int64_t* held = Find(resourceId);
    return held && WealthArithmetic::CostIsValid(cost) && *held >= cost;
}
