#pragma once
// Whether the device is offline: no internet reachability through the
// carrier's data network or a local network.

#include "platform/net/reachability.h"

namespace SVCore::Network {

class NetworkSettings {
public:
    virtual ~NetworkSettings() = default;
    virtual bool IsAirplaneMode() const { return !Platform::Reachability::IsReachable(); }
};

}  // namespace SVCore::Network
