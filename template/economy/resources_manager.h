#pragma once
// ResourcesManager: further named wealth counters beside the coins, each
// saved straight in the key-value store under "Resource_" + id as decimal
// text, with the bank's rules: never below 0, never wrapping, a negative cost
// refused. An id must be registered before use; an unknown id answers 0 (and
// false) with an error logged, and changing it does nothing. Every change
// saves and raises ResourceValueChanged(id, value). Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/events/event.h"
#include "core/utils/mono_singleton.h"
#include "platform/reset_hooks.h"

class ResourcesManager : public SVCore::Utils::MonoSingleton<ResourcesManager> {
public:
    static constexpr const char* PREFS_RESOURCE = "Resource_";

    static inline SVCore::Events::Event<const std::string&, int64_t> ResourceValueChanged;

    // Reads the saved value (a negative one as 0), holds it and raises the event.
    void RegisterResource(const std::string& resourceId);
    bool IsRegistered(std::string_view resourceId) const { return m_resourcesValues.count(resourceId) > 0; }
    int64_t GetResource(std::string_view resourceId) const;
    void Add(const std::string& resourceId, int64_t value);
    // A negative value is taken as 0.
    void OverrideValue(const std::string& resourceId, int64_t newValue);
    bool Purchase(const std::string& resourceId, int64_t cost);
    bool CanAfford(std::string_view resourceId, int64_t cost) const;

    static void ResetEvents() { ResourceValueChanged.Reset(); }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &ResourcesManager::ResetEvents);

protected:
    void Init() override {}

private:
    // The held value's entry; none, with an error logged, for an unknown id.
    int64_t* Find(std::string_view resourceId);
    const int64_t* Find(std::string_view resourceId) const;
    void Store(const std::string& resourceId, int64_t& held, int64_t value);

    std::map<std::string, int64_t, std::less<>> m_resourcesValues;
};
