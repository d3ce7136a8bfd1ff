/*
 * Connects the attribution service at construction and forwards purchases to it, with m_service as
 * the switch: it stays null after a rejected key, and purchases are then dropped silently.
 */
#include "analytics/providers/attribution_provider.h"

#include "analytics/providers/attribution_settings.h"
#include "engine/log.h"
#include "platform/services/attribution_service.h"

namespace SVAnalytics {

AttributionProvider::AttributionProvider(const std::optional<std::string>& apiKey) : Provider(PROVIDER_NAME) {
    // The empty optional is tested first, since dereferencing it would be undefined.
    if (!apiKey || !AttributionSettings::IsWellFormedApiKey(*apiKey)) {
        // One error, naming where the key comes from and never its value.
        Engine::Log::Error(std::string("Attribution: the API key of the configuration '") +
                           AttributionSettings::RESOURCE_PATH +
                           "' is missing or not 32 capital letters and digits; no attribution service is started.");
        return;
    }
    // The pointer refers to a shared instance and is not owned, so it must not be deleted here.
    m_service = &Platform::AttributionService::GetInstance(*apiKey);
    m_service->Connect();
}

void AttributionProvider::ProductPurchasedInternal(double price, const std::string& currencyCode,
                                                   const std::string& productCode, const std::string& transactionID,
                                                   const std::string& receipt) {
    (void)receipt;
    if (!m_service) return;
    // Product code comes before currency here, the reverse of this method's parameters; both are
    // strings, so a swap would still compile.
    m_service->Transaction(productCode, currencyCode, 1, price, transactionID);
}

}  // namespace SVAnalytics
