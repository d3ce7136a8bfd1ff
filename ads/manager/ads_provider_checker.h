#pragma once
// Walks one ad type's provider-name list (in order of preference) and hands
// the first usable name to its callback; past the end of the list it stops
// without calling back. Names are exact, case-sensitive texts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SVAds {

class AdsProviderChecker {
public:
    using ProviderAvailableCallback = std::function<void(const std::string&)>;

    // `providers` must not be empty (the manager checks that).
    void BeginProviderChecks(std::vector<std::string> providers, ProviderAvailableCallback providerAvailableCallback);
    void CheckProvider(const std::string& name);
    void ProviderCanUseCallback(bool canUse);

private:
    int32_t m_index = 0;
    ProviderAvailableCallback m_providerAvailableCallback;
    std::vector<std::string> m_providers;
};

}  // namespace SVAds
