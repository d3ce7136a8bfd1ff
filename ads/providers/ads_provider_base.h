/*
 * Gives the ad manager one interface to any advertising network. Control runs in two directions:
 * the manager calls the virtual operations on an adapter object, and the adapter answers later
 * through the protected static raise operations, each of which passes its arguments straight to
 * the public event of the same name. The operations that start a load or a show return nothing, so
 * their outcome is known only from these events. The events belong to the class and not to an
 * object, so all adapters share one set of handlers, which ResetEvents empties.
 */
#pragma once
// The abstract adapter between the ad manager and an advertising network:
// virtual operations to take on an ad type, load and show interstitials,
// rewarded videos, playable ads and banners, plus 27 class-wide events
// through which any adapter reports what the network did. Whichever adapter
// raises an event, the manager handles it for the ad type concerned.
// Subscribing and unsubscribing swap an event's handler list, so a raise
// under way keeps the list it started with; a raise without handlers does
// nothing. Main thread only.

#include <cstdint>
#include <string>

#include "ads/common/ad_placement.h"
#include "ads/common/banner_types.h"
#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace Engine {
// Init takes only a pointer to this type, so a forward declaration is enough and the header does
// not pull in the engine's own.
class GameObject;
}

namespace SVAds {

// The four deal operations and GetProviderName are pure, so an adapter must define them even for
// an ad type it does not serve. Everything else has a default body, which lets an adapter override
// just the operations its network supports.
class AdsProviderBase {
public:
    // Virtual, so that deleting an adapter through a base pointer runs the adapter's own
    // destructor. Handlers on the class-wide events stay subscribed when an adapter goes.
    virtual ~AdsProviderBase() = default;

    // Take on an ad type.
    virtual void DealInterstial() = 0;
    virtual void DealRewards() = 0;
    virtual void DealBanners() = 0;
    virtual void DealPlayable() = 0;
    // Once, before the first deal operation, with the manager's scene object.
    virtual void Init(Engine::GameObject* parentObject) { (void)parentObject; }
    virtual void HandleEnabled() {}
    virtual void HandleDisabled() {}
    virtual std::string GetProviderName() const = 0;
    virtual void LoadInterstitial() {}
    // The default reports ready at once, without any load. An adapter whose network has to fetch
    // an ad first overrides this together with LoadInterstitial.
    virtual bool IsInterstitialReady() { return true; }
    // The default shows nothing and raises nothing, so a caller waiting for a succeeded, failed or
    // closed event hears none from an adapter that keeps it.
    virtual void ShowInterstitial(const std::string& location) { (void)location; }
    // By default no location is capped, so an adapter without frequency limits can leave this
    // alone.
    virtual bool IsInterstitialPlacementCapped(const std::string& location) {
        (void)location;
        return false;
    }
    // Answers for one location, and by default every location has a video. An adapter that tracks
    // its stock overrides this and also raises the availability event, which carries no location.
    virtual bool IsRewardedVideoAvailable(const std::string& location) {
        (void)location;
        return true;
    }
    virtual void ShowRewardedVideo(const std::string& location) { (void)location; }
    // Asked separately from the rewarded check, so an adapter serving both types has to override
    // both; neither default looks at the other.
    virtual bool IsPlayableVideoAvailable(const std::string& location) {
        (void)location;
        return true;
    }
    virtual void ShowPlayableVideo(const std::string& location) { (void)location; }
    virtual void HandleApplicationPause(bool isPaused) { (void)isPaused; }
    virtual void LoadBanner() {}
    // Position and size are dropped by default. An adapter that overrides LoadBanner and lets the
    // caller place the banner has to keep them itself, as the base class stores nothing.
    virtual void SetBannerPosition(BannerPosition position) { (void)position; }
    virtual void SetBannerSize(BannerSize size) { (void)size; }
    virtual void DestroyBanner() {}
    virtual void SetConsent(bool consented) { (void)consented; }

    // The class-wide events, in declaration order.
    static inline SVCore::Events::Event<> OnInterstitialAdReadyEvent;
    // Handlers receive a reference to the raiser's text. One that needs the text after it returns
    // makes its own copy.
    static inline SVCore::Events::Event<const std::string&> OnInterstitialAdLoadFailedEvent;
    static inline SVCore::Events::Event<> OnInterstitialAdShowSucceededEvent;
    static inline SVCore::Events::Event<const std::string&> OnInterstitialAdShowFailedEvent;
    static inline SVCore::Events::Event<> OnInterstitialAdClickedEvent;
    static inline SVCore::Events::Event<> OnInterstitialAdOpenedEvent;
    // Unlike the closed events of the rewarded and playable videos, this one carries a text, the
    // ad unit given by the adapter.
    static inline SVCore::Events::Event<const std::string&> OnInterstitialAdClosedEvent;
    static inline SVCore::Events::Event<> OnBannerAdLoadedEvent;
    static inline SVCore::Events::Event<const std::string&> OnBannerAdLoadFailedEvent;
    static inline SVCore::Events::Event<> OnBannerAdClickedEvent;
    static inline SVCore::Events::Event<> OnBannerAdScreenPresentedEvent;
    static inline SVCore::Events::Event<> OnBannerAdScreenDismissedEvent;
    static inline SVCore::Events::Event<> OnBannerAdLeftApplicationEvent;
    static inline SVCore::Events::Event<> OnRewardedVideoAdOpenedEvent;
    static inline SVCore::Events::Event<const AdPlacement&> OnRewardedVideoAdRewardedEvent;
    // The only event with a bool: the one event reports both gaining and losing availability, so
    // handlers must look at the value.
    static inline SVCore::Events::Event<bool> OnRewardedVideoAvailabilityChangedEvent;
    static inline SVCore::Events::Event<> OnRewardedVideoAdClosedEvent;
    static inline SVCore::Events::Event<> OnRewardedVideoAdStartedEvent;
    static inline SVCore::Events::Event<> OnRewardedVideoAdEndedEvent;
    // Carries a number and a text, whereas a failed interstitial show carries the text alone; a
    // handler shared by both needs an adapter function.
    static inline SVCore::Events::Event<int32_t, const std::string&> OnRewardedVideoAdShowFailedEvent;
    static inline SVCore::Events::Event<const AdPlacement&> OnRewardedVideoAdClickedEvent;
    static inline SVCore::Events::Event<> OnRewardedVideoAdSkippedEvent;
    static inline SVCore::Events::Event<> OnPlayableVideoAdStartedEvent;
    static inline SVCore::Events::Event<> OnPlayableVideoAdClosedEvent;
    static inline SVCore::Events::Event<const AdPlacement&> OnPlayableVideoAdRewardedEvent;
    static inline SVCore::Events::Event<const AdPlacement&> OnPlayableVideoAdClickedEvent;
    static inline SVCore::Events::Event<int32_t, const std::string&> OnPlayableVideoAdShowFailedEvent;

    // Drops every handler (tests; registered as a reset hook).
    static void ResetEvents() {
        // Each event is reset by its own line, with no list to loop over. An event added to the
        // class needs a line here too, or its handlers outlive a reset and are called in the next
        // run.
        OnInterstitialAdReadyEvent.Reset();
        OnInterstitialAdLoadFailedEvent.Reset();
        OnInterstitialAdShowSucceededEvent.Reset();
        OnInterstitialAdShowFailedEvent.Reset();
        OnInterstitialAdClickedEvent.Reset();
        OnInterstitialAdOpenedEvent.Reset();
        OnInterstitialAdClosedEvent.Reset();
        OnBannerAdLoadedEvent.Reset();
        OnBannerAdLoadFailedEvent.Reset();
        OnBannerAdClickedEvent.Reset();
        OnBannerAdScreenPresentedEvent.Reset();
        OnBannerAdScreenDismissedEvent.Reset();
        OnBannerAdLeftApplicationEvent.Reset();
        OnRewardedVideoAdOpenedEvent.Reset();
        OnRewardedVideoAdRewardedEvent.Reset();
        OnRewardedVideoAvailabilityChangedEvent.Reset();
        OnRewardedVideoAdClosedEvent.Reset();
        OnRewardedVideoAdStartedEvent.Reset();
        OnRewardedVideoAdEndedEvent.Reset();
        OnRewardedVideoAdShowFailedEvent.Reset();
        OnRewardedVideoAdClickedEvent.Reset();
        OnRewardedVideoAdSkippedEvent.Reset();
        OnPlayableVideoAdStartedEvent.Reset();
        OnPlayableVideoAdClosedEvent.Reset();
        OnPlayableVideoAdRewardedEvent.Reset();
        OnPlayableVideoAdClickedEvent.Reset();
        OnPlayableVideoAdShowFailedEvent.Reset();
    }
    // Initialising this constant is what registers the hook; nothing in the class reads its value.
    // Being inline, it exists once in the program however many sources include the header, so the
    // hook is added once.
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &AdsProviderBase::ResetEvents);

protected:
    // Raise operations for the adapters.
    static void OnInterstitialAdReady() { OnInterstitialAdReadyEvent.Raise(); }
    // The raise operations are static, so a network callback can report without holding an adapter
    // object. It also means that a handler cannot tell from the event which adapter raised it.
    static void OnInterstitialAdLoadFailed(const std::string& error) { OnInterstitialAdLoadFailedEvent.Raise(error); }
    static void OnInterstitialAdShowSucceeded() { OnInterstitialAdShowSucceededEvent.Raise(); }
    static void OnInterstitialAdShowFailed(const std::string& error) { OnInterstitialAdShowFailedEvent.Raise(error); }
    static void OnInterstitialAdClicked() { OnInterstitialAdClickedEvent.Raise(); }
    static void OnInterstitialAdOpened() { OnInterstitialAdOpenedEvent.Raise(); }
    static void OnInterstitialAdClosed(const std::string& adUnit) { OnInterstitialAdClosedEvent.Raise(adUnit); }
    static void OnBannerAdLoaded() { OnBannerAdLoadedEvent.Raise(); }
    static void OnBannerAdLoadFailed(const std::string& error) { OnBannerAdLoadFailedEvent.Raise(error); }
    static void OnBannerAdClicked() { OnBannerAdClickedEvent.Raise(); }
    static void OnBannerAdScreenPresented() { OnBannerAdScreenPresentedEvent.Raise(); }
    static void OnBannerAdScreenDismissed() { OnBannerAdScreenDismissedEvent.Raise(); }
    static void OnBannerAdLeftApplication() { OnBannerAdLeftApplicationEvent.Raise(); }
    static void OnRewardedVideoAdOpened() { OnRewardedVideoAdOpenedEvent.Raise(); }
    // Handlers run before this returns, so the placement has to live only as long as the call and
    // may be a temporary.
    static void OnRewardedVideoAdRewarded(const AdPlacement& placement) { OnRewardedVideoAdRewardedEvent.Raise(placement); }
    static void OnRewardedVideoAvailabilityChanged(bool available) { OnRewardedVideoAvailabilityChangedEvent.Raise(available); }
    static void OnRewardedVideoAdClosed() { OnRewardedVideoAdClosedEvent.Raise(); }
    static void OnRewardedVideoAdStarted() { OnRewardedVideoAdStartedEvent.Raise(); }
    static void OnRewardedVideoAdEnded() { OnRewardedVideoAdEndedEvent.Raise(); }
    static void OnRewardedVideoAdShowFailed(int32_t errorCode, const std::string& error) { OnRewardedVideoAdShowFailedEvent.Raise(errorCode, error); }
    static void OnRewardedVideoAdClicked(const AdPlacement& placement) { OnRewardedVideoAdClickedEvent.Raise(placement); }
    static void OnRewardedVideoAdSkipped() { OnRewardedVideoAdSkippedEvent.Raise(); }
    static void OnPlayableVideoAdStarted() { OnPlayableVideoAdStartedEvent.Raise(); }
    static void OnPlayableVideoAdClosed() { OnPlayableVideoAdClosedEvent.Raise(); }
    static void OnPlayableVideoAdRewarded(const AdPlacement& placement) { OnPlayableVideoAdRewardedEvent.Raise(placement); }
    static void OnPlayableVideoAdClicked(const AdPlacement& placement) { OnPlayableVideoAdClickedEvent.Raise(placement); }
    static void OnPlayableVideoAdShowFailed(int32_t errorCode, const std::string& error) { OnPlayableVideoAdShowFailedEvent.Raise(errorCode, error); }
};

}  // namespace SVAds
