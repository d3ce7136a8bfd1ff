#pragma once
// The outside ad-mediation service as a stand-in: interstitials, rewarded
// videos and banners with load, show, availability, placement capping,
// consent, pause and callbacks, as the ad adapter calls them.
//
// Callbacks never run inside a call. Each is queued with a delay in unscaled
// seconds and runs from Dispatch, which the service's dispatch component (on
// the ad manager's scene object) calls once per frame with the frame's
// unscaled delta: an entry runs in the first Dispatch by which its delay has
// passed (a delay of 0: the next one), due entries in the order they fell
// due, then queue order. A callback reaches whatever callbacks are set when
// it runs, so a listener that is gone (callbacks cleared) hears nothing.
//
// Scripting (tests, and the lead's script command through SetShowOutcome):
// readiness, rewarded availability and capping per placement; load latency
// and outcome of interstitials and banners; a script per interstitial show
// (shown, show failed with code and text, silent) and per rewarded show
// (finish, late finish, skip, fail with a code, silent), queued per show or
// set as the default of every later show. Nothing is served for an ad unit
// the service was not initialised with. Every call is recorded in order
// (Calls) and appended to the stand-ins' call log (service_call_log.h)
// without the application key. Class-wide; its reset (device scope) forgets
// calls, scripts, callbacks and pending entries. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class AdMediationService {
public:
    // The service's ad-unit names.
    static constexpr const char* INTERSTITIAL = "INTERSTITIAL";
    static constexpr const char* REWARDED_VIDEO = "REWARDED_VIDEO";
    static constexpr const char* BANNER = "BANNER";
    // The service's banner sizes; positions are 1 top, 2 bottom.
    enum class BannerSize { BANNER, LARGE, RECTANGLE, SMART };
    static constexpr int32_t POSITION_TOP = 1;
    static constexpr int32_t POSITION_BOTTOM = 2;

    struct Error {
        int32_t code = 0;
        std::string description;
    };
    // A rewarded placement with its reward.
    struct Placement {
        std::string placementName;
        std::string rewardName;
        int32_t rewardAmount = 0;
    };

    struct InterstitialCallbacks {
        std::function<void()> ready;
        std::function<void(const Error&)> loadFailed;
        std::function<void()> showSucceeded;
        std::function<void(const Error&)> showFailed;
        std::function<void()> clicked;
        std::function<void()> opened;
        std::function<void()> closed;
    };
    struct RewardedCallbacks {
        std::function<void()> opened;
        std::function<void()> closed;
        std::function<void()> started;
        std::function<void()> ended;
        std::function<void(const Placement&)> rewarded;
        std::function<void(const Placement&)> clicked;
        std::function<void(const Error&)> showFailed;
        std::function<void(bool)> availabilityChanged;
    };
    struct BannerCallbacks {
        std::function<void()> loaded;
        std::function<void(const Error&)> loadFailed;
        std::function<void()> clicked;
        std::function<void()> screenPresented;
        std::function<void()> screenDismissed;
        std::function<void()> leftApplication;
    };

    // ---- the calls of the service ----
    static void SetUserId(const std::string& userId);
    // Initialises the service for the ad units (the key is kept for read-back only).
    static void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
    static void SetConsent(bool consent);
    static void OnApplicationPause(bool paused);
    // Set the listener of each ad type; an empty set of callbacks clears it.
    static void SetInterstitialCallbacks(InterstitialCallbacks callbacks);
    static void SetRewardedCallbacks(RewardedCallbacks callbacks);
    static void SetBannerCallbacks(BannerCallbacks callbacks);

    static bool IsInterstitialReady();
    static void LoadInterstitial();
    static void ShowInterstitial(const std::string& placementName);
    static bool IsInterstitialPlacementCapped(const std::string& placementName);
    static bool IsRewardedVideoAvailable();
    static bool IsRewardedVideoPlacementCapped(const std::string& placementName);
    static void ShowRewardedVideo(const std::string& placementName);
    // Without a placement name the service's default banner placement.
    static void LoadBanner(BannerSize size, int32_t position, const std::optional<std::string>& placementName);
    static void DestroyBanner();

    // Runs the callbacks due after `unscaledDeltaSeconds` more; answers how many ran.
    static int Dispatch(double unscaledDeltaSeconds);
    static std::size_t PendingCallbacks();

    // ---- scripting ----
    struct LoadScript {
        bool succeeds = true;
        double latency = 0.5;
        Error error{509, "No fill"};
    };
    enum class InterstitialOutcome { Shown, ShowFailed, Silent };
    struct InterstitialScript {
        InterstitialOutcome outcome = InterstitialOutcome::Shown;
        // Opened (and show succeeded) this long after the show; closed `length` later.
        double openDelay = 0.1;
        double length = 1.0;
        Error error{509, "Show Fail"};
    };
    enum class RewardedOutcome {
        Finish,      // opened, started, ended, rewarded, closed
        LateFinish,  // opened, started, ended, closed, then rewarded `rewardDelay` later
        Skip,        // opened, started, closed, no reward
        Fail,        // show failed with `error`
        Silent       // nothing
    };
    struct RewardedScript {
        RewardedOutcome outcome = RewardedOutcome::Finish;
        double openDelay = 0.1;
        double length = 1.0;
        double rewardDelay = 0.5;
        Error error{520, "No internet connection"};
        Placement reward{"", "Reward", 1};
    };
    static void SetInterstitialLoad(LoadScript script);
    static void SetBannerLoad(LoadScript script);
    // Readiness now; answers queued by SetInterstitialReadyAnswers come first.
    static void SetInterstitialReady(bool ready);
    // The next IsInterstitialReady queries answer these in turn (the state
    // itself is unchanged), e.g. ready at the query, gone at the show.
    static void SetInterstitialReadyAnswers(std::vector<bool> answers);
    // Availability of rewarded videos (true at first); a change is reported
    // through availabilityChanged.
    static void SetRewardedAvailable(bool available);
    static void SetPlacementCapped(std::string_view adUnit, const std::string& placementName, bool capped);
    // A script for the next show (queued shows come before the default).
    static void QueueInterstitialShow(InterstitialScript script);
    static void QueueRewardedShow(RewardedScript script);
    static void SetDefaultInterstitialShow(InterstitialScript script);
    static void SetDefaultRewardedShow(RewardedScript script);

    // The outcome of every later show of both kinds (queued scripts are
    // dropped): finish (interstitial shown, rewarded finished), skip
    // (interstitial shown, rewarded skipped), fail (show failed, code 509),
    // no-internet (show failed, code 520), silent (no callback at all).
    enum class ShowOutcome { Finish, Skip, Fail, NoInternet, Silent };
    static void SetShowOutcome(ShowOutcome outcome);
    // "finish", "skip", "fail", "no-internet" or "silent"; none otherwise.
    static std::optional<ShowOutcome> ShowOutcomeNamed(std::string_view name);

    // ---- read-back ----
    // e.g. "SetUserId(u)", "Init(INTERSTITIAL)", "SetConsent(true)", "OnApplicationPause(false)",
    // "LoadInterstitial", "ShowInterstitial(level_failed)", "ShowRewardedVideo(bribe)",
    // "LoadBanner(BANNER,2,REGULAR)", "DestroyBanner" (queries are not recorded).
    static std::vector<std::string> Calls();
    static std::optional<std::string> AppKey();
    static std::optional<std::string> UserId();
    static std::vector<std::string> InitialisedAdUnits();
    static bool IsBannerLoaded();
    static void Reset();
};

}  // namespace Platform
