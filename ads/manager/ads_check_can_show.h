#pragma once
// Whether an interstitial may show now, in general and at a location: time
// gates (since the application started, a longer first-boot delay, a pause
// after a rewarded video, a global pause between interstitials lengthened
// when consent was refused) and the settings' per-location rules. The other
// conditions (provider, no-ads, a loaded interstitial, capping) are the ad
// manager's. Times are milliseconds; "now" is Platform::Clock, the time since
// start the engine's real time since start-up.
//
// The recorded times are class-wide (shared by every instance, for the run
// only, 0 at start). Each instance listens to the rewarded, interstitial and
// cross-promotion shown events while it exists. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "core/facade/module_interfaces.h"
#include "platform/reset_hooks.h"

namespace SVAds {

class AdsCheckCanShow {
public:
    AdsCheckCanShow();
    ~AdsCheckCanShow();
    AdsCheckCanShow(const AdsCheckCanShow&) = delete;
    AdsCheckCanShow& operator=(const AdsCheckCanShow&) = delete;

    // Held through the handle; none once the consent module is gone.
    void SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) {
        m_gdprManager = std::move(gdprManager);
    }
    bool CanShowAnyInterstitial() const;
    int64_t GetInterstitialGlobalCoolDown() const;
    bool CanShowInterstitialAtLocation(const std::string& location) const;
    void UpdateLastInterstialAdTime(const std::string& location);
    void UpdateLastRewardAdTime(const std::string& location);

    // Forgets the recorded times (a new run; registered as a reset hook).
    static void ResetTimes();

private:
    static inline int64_t m_timeSinceLastRewardAd = 0;
    static inline int64_t m_timeSinceLastInterstitial = 0;
    static inline std::map<std::string, int64_t> m_timeSinceLastInterstitialAtLocation;
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &AdsCheckCanShow::ResetTimes);

    SVCore::ModuleHandle<SVCore::IGDPRManager> m_gdprManager;
};

}  // namespace SVAds
