#include "analytics/analytics_layer.h"

#include "analytics/components/analytics.h"
#include "analytics/router/analytics_handler.h"
#include "core/bootstrap.h"

namespace SVAnalytics {

// MERGE POINT (schema-record manager): make the manager and start it here,
// e.g. `auto manager = std::make_unique<AnalyticsManager>(); manager->Initialize();
// return manager;`, and the start-up sequence lists "AnalyticsManager".
std::unique_ptr<SVCore::IAnalyticsManager> AnalyticsLayer::MakeAnalyticsManager() { return nullptr; }

void AnalyticsLayer::Install() {
    SVGameplay::Analytics::RegisterComponentType();
    SVCore::Bootstrap::SetAnalyticsModuleFactory([](const std::optional<std::string>& savedPlayerId) {
        SVCore::Bootstrap::AnalyticsModules modules;
        auto handler = std::make_unique<AnalyticsHandler>();
        handler->Initialize(savedPlayerId);
        modules.handler = std::move(handler);
        modules.manager = MakeAnalyticsManager();
        return modules;
    });
}

}  // namespace SVAnalytics
