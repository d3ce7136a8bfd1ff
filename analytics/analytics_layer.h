#pragma once
// What a program does, after the settings layer's install and before it loads
// the boot scene, so that the start-up sequence builds the analytics
// modules: the analytics module factory installed in the bootstrap, and the
// analytics layer's component types registered for scenes.

#include <memory>

#include "core/facade/module_interfaces.h"

namespace SVAnalytics {

class AnalyticsLayer {
public:
    // Safe to call again; a reset of the run drops what it installed.
    static void Install();

    // The schema-record manager, made and started (Initialize) for the
    // start-up sequence.
    static std::unique_ptr<SVCore::IAnalyticsManager> MakeAnalyticsManager();
};

}  // namespace SVAnalytics
