#pragma once
// AttributionProvider ("Tenjin"): the router's provider for the
// install-attribution service, which takes purchases only. Construction
// starts the service for the deployment's API key and connects it; a missing
// or malformed key (see AttributionSettings) starts no service, and the
// provider then reports nothing. The key is never logged.

#include <optional>
#include <string>

#include "analytics/providers/provider.h"

namespace Platform {
class AttributionService;
}

namespace SVAnalytics {

class AttributionProvider : public Provider {
public:
    static constexpr const char* PROVIDER_NAME = "Tenjin";

    // `apiKey`: the deployment's key (AttributionSettings::LoadApiKey), or none.
    explicit AttributionProvider(const std::optional<std::string>& apiKey);

    // Whether the service was started (the key was well formed).
    bool HasService() const { return m_service != nullptr; }

protected:
    void ProductPurchasedInternal(double price, const std::string& currencyCode, const std::string& productCode,
                                  const std::string& transactionID, const std::string& receipt) override;

private:
    // The process-wide service; lives for the whole run.
    Platform::AttributionService* m_service = nullptr;
};

}  // namespace SVAnalytics
