/*
 * Builds the analytics and consent managers and gives the bootstrap the factories for them.
 * Install itself constructs no module: that waits until a factory is called. Each manager is
 * initialised before it is returned, so the caller never holds one that is half set up.
 */
#include "analytics/analytics_layer.h"

#include "analytics/components/analytics.h"
#include "analytics/gdpr/gdpr_interface.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "analytics/records/analytics_manager.h"
#include "analytics/router/analytics_handler.h"
#include "core/bootstrap.h"

namespace SVAnalytics {

std::unique_ptr<SVCore::IAnalyticsManager> AnalyticsLayer::MakeAnalyticsManager() {
    auto manager = std::make_unique<AnalyticsManager>();
    manager->Initialize();
    return manager;
}

std::unique_ptr<SVCore::IGDPRManager> AnalyticsLayer::MakeGDPRManager(Engine::Component* gdprInterface) {
    auto manager = std::make_unique<SVGDPR::GDPRManager>();
    manager->Initialise(dynamic_cast<SVGDPR::GDPRInterface*>(gdprInterface));
    return manager;
}

void AnalyticsLayer::Install() {
    SVGameplay::Analytics::RegisterComponentType();
    SVGDPR::GDPRInterface::RegisterComponentType();
    SVCore::Bootstrap::SetGDPRModuleFactory(&MakeGDPRManager);
    // The handler receives the saved player id, if any, and is initialised before the records
    // manager is made.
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
