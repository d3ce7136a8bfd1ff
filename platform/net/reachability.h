#pragma once
// Network reachability as a setting: the stand-in device does not probe the
// network; the app's --offline flag and tests choose the value.

namespace Platform {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrier = 1,
    ReachableViaWifi = 2,
};

class Reachability {
public:
    static NetworkReachability Current();
    static void Set(NetworkReachability value);
    // True for either kind of connection.
    static bool IsReachable() { return Current() != NetworkReachability::NotReachable; }
    // Back to the default, reachable via wifi.
    static void Reset();
};

}  // namespace Platform
