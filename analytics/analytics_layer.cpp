#include "analytics/analytics_layer.h"

#include "analytics/components/analytics.h"
#include "analytics/records/analytics_manager.h"
#include "analytics/router/analytics_handler.h"
#include "core/bootstrap.h"

namespace SVAnalytics {

std::unique_ptr<SVCore::IAnalyticsManager> AnalyticsLayer::MakeAnalyticsManager() {
    auto manager = std::make_unique<AnalyticsManager>();
    manager->Initialize();
    return manager;
}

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
