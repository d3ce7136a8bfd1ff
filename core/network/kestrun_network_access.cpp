// The facade's connection forward: without the connection module, the
// platform's reachability (NetworkSettings) answers.

#include "core/facade/kestrun.h"
#include "core/network/network_settings.h"

namespace SVCore {

bool Kestrun::CoreAccess::IsAirplaneMode() const {
    if (auto* network = m_networkSettingsManager.Get()) return network->IsInAirplaneMode();
    return Network::NetworkSettings().IsAirplaneMode();
}

}  // namespace SVCore
