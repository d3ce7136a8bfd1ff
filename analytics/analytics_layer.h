#pragma once
// What a program does, after the settings layer's install and before it loads
// the boot scene, so that the start-up sequence builds the analytics
// modules: the analytics and consent module factories installed in the
// bootstrap, and the analytics layer's component types registered for scenes.

#include <memory>

#include "core/facade/module_interfaces.h"

namespace Engine {
class Component;
}

namespace SVAnalytics {

class AnalyticsLayer {
public:
    // Safe to call again; a reset of the run drops what it installed.
    static void Install();

    // The schema-record manager, made and started (Initialize) for the
    // start-up sequence.
    static std::unique_ptr<SVCore::IAnalyticsManager> MakeAnalyticsManager();

    // The consent manager, made and initialised with the boot scene's consent
    // interface (none, or a component that is no GDPRInterface, initialises it
    // without one); it may show the consent pop-up at once.
    static std::unique_ptr<SVCore::IGDPRManager> MakeGDPRManager(Engine::Component* gdprInterface);
};

}  // namespace SVAnalytics
