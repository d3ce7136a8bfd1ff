#pragma once
// Class-wide advertising events: rewarded and interstitial availability, an
// advertisement about to show, closed (with its location) or failed to show,
// a rewarded video finished with its reward or skipped, and the playable,
// provider interstitial and cross-promotion interstitial closed. The
// advertising module raises them; core modules (audio, input gating) and the
// interstitial rules listen. A raise runs the handlers synchronously in
// subscription order and does nothing without handlers.

#include <string>

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVAds {

class AdEvents {
public:
    static inline SVCore::Events::Event<bool> RewardAdAvailability;
    static inline SVCore::Events::Event<bool> InterstitialAdAvailability;
    static inline SVCore::Events::Event<const std::string&> RewardAdShown;
    static inline SVCore::Events::Event<const std::string&> RewardAdSkipped;
    static inline SVCore::Events::Event<> PlayableAdShown;
    static inline SVCore::Events::Event<const std::string&> InterstitialAdShown;
    static inline SVCore::Events::Event<const std::string&> CrossPromotionAdShown;
    static inline SVCore::Events::Event<const std::string&> AdShown;
    static inline SVCore::Events::Event<> AdStartedShow;
    static inline SVCore::Events::Event<> AdFailedShow;

    static void SendRewardAdAvailabilityEvent(bool available) { RewardAdAvailability.Raise(available); }
    static void SendInterstitialAdAvailabilityEvent(bool available) { InterstitialAdAvailability.Raise(available); }
    static void SendRewardAdShownEvent(const std::string& location) { RewardAdShown.Raise(location); }
    static void SendRewardAdSkipped(const std::string& location) { RewardAdSkipped.Raise(location); }
    static void SendPlayableAdShownEvent() { PlayableAdShown.Raise(); }
    static void SendInterstitialAdShownEvent(const std::string& location) { InterstitialAdShown.Raise(location); }
    static void SendCrossPromotionAdShownEvent(const std::string& location) { CrossPromotionAdShown.Raise(location); }
    static void SendAdShownEvent(const std::string& location) { AdShown.Raise(location); }
    static void SendAdStartedShowEvent() { AdStartedShow.Raise(); }
    static void SendAdFailedShowEvent() { AdFailedShow.Raise(); }

    static void Reset() {
        RewardAdAvailability.Reset();
        InterstitialAdAvailability.Reset();
        RewardAdShown.Reset();
        RewardAdSkipped.Reset();
        PlayableAdShown.Reset();
        InterstitialAdShown.Reset();
        CrossPromotionAdShown.Reset();
        AdShown.Reset();
        AdStartedShow.Reset();
        AdFailedShow.Reset();
    }
    // Every new run drops the handlers (registered once, at load time).
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &AdEvents::Reset);
};

}  // namespace SVAds
