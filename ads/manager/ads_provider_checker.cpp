/*
 * Steps through provider names in order of preference and reports the first usable one. Each check
 * answers through ProviderCanUseCallback, which either hands over the name at m_index or advances
 * and starts the next check.
 */
#include "ads/manager/ads_provider_checker.h"

#include <utility>

#include "ads/mediation/ads_provider_mediation.h"

namespace SVAds {

void AdsProviderChecker::BeginProviderChecks(std::vector<std::string> providers,
                                             ProviderAvailableCallback providerAvailableCallback) {
    m_providers = std::move(providers);
    m_providerAvailableCallback = std::move(providerAvailableCallback);
    m_index = 0;
    if (m_providers.empty()) return;
    CheckProvider(m_providers[0]);
}

void AdsProviderChecker::CheckProvider(const std::string& name) {
    if (name == AdsProviderMediation::PROVIDER_NAME) {
        AdsProviderMediation::CanUseProvider([this](bool canUse) { ProviderCanUseCallback(canUse); });
        return;
    }
    // An unknown name counts as unusable, so the walk goes on: with "Other" then "IronSource",
    // index 0 answers false and index 1 is reported.
    ProviderCanUseCallback(false);
}

void AdsProviderChecker::ProviderCanUseCallback(bool canUse) {
    const auto index = static_cast<size_t>(m_index);
    if (index >= m_providers.size()) return;
    if (canUse) {
        if (m_providerAvailableCallback) m_providerAvailableCallback(m_providers[index]);
        return;
    }
    ++m_index;
    if (static_cast<size_t>(m_index) < m_providers.size()) CheckProvider(m_providers[static_cast<size_t>(m_index)]);
}

}  // namespace SVAds
