/*
 * Imitates an ad network in memory: loads and shows turn a script into queued closures, and the
 * time handed to Dispatch decides when those run. The calls share one State, reached through S(),
 * which holds listeners, flags, scripts and the queue. Init has to name an ad unit before its
 * loads and shows can succeed. An interstitial also needs a finished load or SetInterstitialReady,
 * and a show uses that readiness up; a rewarded video needs availability alone and keeps it after
 * a show.
 */
#include "platform/services/ad_mediation_service.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "platform/reset_hooks.h"
#include "platform/services/service_call_log.h"

namespace Platform {

namespace {

constexpr const char* SERVICE = "ad mediation";

using Service = AdMediationService;

// One queued callback: what it reports, resolved against the listener set
// when it runs.
struct Pending {
    // Seconds left. Dispatch subtracts its delta and lets this go below zero: how far below tells
    // how long ago the entry fell due.
    double remaining = 0.0;
    uint64_t sequence = 0;
    std::function<void()> run;
};

// Everything Reset has to forget lives here with its starting value, so a new field is reset
// without further code.
struct State {
    std::vector<std::string> calls;
    std::optional<std::string> appKey;
    std::optional<std::string> userId;
    // The set answers membership; unitOrder keeps the order in which units were first named, which
    // the set would lose by sorting.
    std::set<std::string> units;
    std::vector<std::string> unitOrder;

    Service::InterstitialCallbacks interstitial;
    Service::RewardedCallbacks rewarded;
    Service::BannerCallbacks banner;

    bool interstitialReady = false;
    bool interstitialLoading = false;
    std::deque<bool> readyAnswers;
    bool rewardedAvailable = true;
    std::map<std::string, std::set<std::string>> capped;  // ad unit -> placements
    bool bannerLoaded = false;
    // Goes up with each banner load that is accepted and each destroy, so a queued load result can
    // tell whether it is still the current one.
    uint64_t bannerGeneration = 0;

    Service::LoadScript interstitialLoad;
    Service::LoadScript bannerLoad;
    std::deque<Service::InterstitialScript> interstitialShows;
    std::deque<Service::RewardedScript> rewardedShows;
    Service::InterstitialScript defaultInterstitial;
    Service::RewardedScript defaultRewarded;

    std::vector<Pending> pending;
    uint64_t nextSequence = 1;
};

// Built on first use, so it is ready even for code that runs while other globals are still being
// initialised. Reset assigns into the same object, so references to it stay valid.
State& S() {
    static State s_state;
    return s_state;
}

[[maybe_unused]] const bool s_resetRegistered = ResetHooks::Add(ResetHooks::Scope::Device, &AdMediationService::Reset);

// The log is served first because the move into calls empties the string.
void Record(std::string call) {
    ServiceCallLog::Append(SERVICE, call);
    S().calls.push_back(std::move(call));
}

// A negative delay counts as 0; otherwise it would sort ahead of entries that are due now. The
// rising sequence number settles ties in Dispatch.
void Queue(double delay, std::function<void()> run) {
    S().pending.push_back(Pending{std::max(0.0, delay), S().nextSequence++, std::move(run)});
}

bool HasUnit(const char* unit) { return S().units.count(unit) != 0; }

// Looks up with find, since operator[] would add an empty entry for each unit asked about.
bool IsCapped(const char* unit, const std::string& placement) {
    auto found = S().capped.find(unit);
    return found != S().capped.end() && found->second.count(placement) != 0;
}

// The listeners as they are when the callback runs.
void FireInterstitialReady() {
    if (S().interstitial.ready) S().interstitial.ready();
}
void FireInterstitialLoadFailed(const Service::Error& error) {
    if (S().interstitial.loadFailed) S().interstitial.loadFailed(error);
}
void FireInterstitialShowFailed(const Service::Error& error) {
    if (S().interstitial.showFailed) S().interstitial.showFailed(error);
}
// Both reports come from one queued entry, so no other entry can run between opened and
// showSucceeded.
void FireInterstitialOpened() {
    if (S().interstitial.opened) S().interstitial.opened();
    if (S().interstitial.showSucceeded) S().interstitial.showSucceeded();
}
void FireInterstitialClosed() {
    if (S().interstitial.closed) S().interstitial.closed();
}
// The pointer to member picks which argument-less callback to run (opened, started, ended or
// closed), still looked up in the listener set of this moment.
void FireRewarded(std::function<void()> Service::RewardedCallbacks::*member) {
    if (S().rewarded.*member) (S().rewarded.*member)();
}
void FireRewardedReward(const Service::Placement& placement) {
    if (S().rewarded.rewarded) S().rewarded.rewarded(placement);
}
void FireRewardedShowFailed(const Service::Error& error) {
    if (S().rewarded.showFailed) S().rewarded.showFailed(error);
}
void FireRewardedAvailability(bool available) {
    if (S().rewarded.availabilityChanged) S().rewarded.availabilityChanged(available);
}

const char* BannerSizeName(Service::BannerSize size) {
    switch (size) {
        case Service::BannerSize::LARGE: return "LARGE";
        case Service::BannerSize::RECTANGLE: return "RECTANGLE";
        case Service::BannerSize::SMART: return "SMART";
        default: return "BANNER";
    }
}

}  // namespace

void AdMediationService::SetUserId(const std::string& userId) {
    S().userId = userId;
    Record("SetUserId(" + userId + ")");
}

// May be called more than once: the key is replaced, while the units add up and a repeated unit
// keeps its first place in unitOrder.
void AdMediationService::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    S().appKey = appKey;
    std::string list;
    for (const auto& unit : adUnits) {
        if (!list.empty()) list += ",";
        list += unit;
        if (S().units.insert(unit).second) S().unitOrder.push_back(unit);
        // A rewarded unit reports its availability once it has loaded.
        if (unit == REWARDED_VIDEO) {
            // The value is fixed here, not when the report runs. The report shares the
            // interstitial load latency, 0.5 seconds unless scripted.
            const bool available = S().rewardedAvailable;
            Queue(S().interstitialLoad.latency, [available] { FireRewardedAvailability(available); });
        }
    }
    Record("Init(" + list + ")");
}

void AdMediationService::SetConsent(bool consent) { Record(consent ? "SetConsent(true)" : "SetConsent(false)"); }

void AdMediationService::OnApplicationPause(bool paused) {
    Record(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
}

void AdMediationService::SetInterstitialCallbacks(InterstitialCallbacks callbacks) {
    S().interstitial = std::move(callbacks);
}
void AdMediationService::SetRewardedCallbacks(RewardedCallbacks callbacks) { S().rewarded = std::move(callbacks); }
void AdMediationService::SetBannerCallbacks(BannerCallbacks callbacks) { S().banner = std::move(callbacks); }

// Scripted answers are used up before the unit and the flag are looked at, so they win even
// without Init. ShowInterstitial reads the flag itself: with answers {true} and the flag false,
// the query says true and the show then reports error 509.
bool AdMediationService::IsInterstitialReady() {
    if (!S().readyAnswers.empty()) {
        const bool answer = S().readyAnswers.front();
        S().readyAnswers.pop_front();
        return answer;
    }
    return HasUnit(INTERSTITIAL) && S().interstitialReady;
}

void AdMediationService::LoadInterstitial() {
    Record("LoadInterstitial");
    // A load that is ignored here has already been recorded, but it queues no callback.
    if (!HasUnit(INTERSTITIAL) || S().interstitialLoading || S().interstitialReady) return;
    S().interstitialLoading = true;
    // A copy, so a later SetInterstitialLoad changes later loads and not the one under way.
    const LoadScript script = S().interstitialLoad;
    Queue(script.latency, [script] {
        // The flags change before the listener is told, so it may call LoadInterstitial again from
        // loadFailed, or show the ad from ready, without being turned away.
        S().interstitialLoading = false;
        if (script.succeeds) {
            S().interstitialReady = true;
            FireInterstitialReady();
        } else {
            FireInterstitialLoadFailed(script.error);
        }
    });
}

void AdMediationService::ShowInterstitial(const std::string& placementName) {
    Record("ShowInterstitial(" + placementName + ")");
    if (!HasUnit(INTERSTITIAL) || !S().interstitialReady) {
        // Even an immediate refusal goes through the queue, so the caller does not hear of it
        // before this method returns. The queued show scripts are left untouched.
        Queue(0.0, [] { FireInterstitialShowFailed(Error{509, "No ads to show"}); });
        return;
    }
    // The ad is spent whatever the script says next, including ShowFailed and Silent; another show
    // needs a new load.
    S().interstitialReady = false;
    InterstitialScript script = S().defaultInterstitial;
    if (!S().interstitialShows.empty()) {
        script = S().interstitialShows.front();
        S().interstitialShows.pop_front();
    }
    switch (script.outcome) {
        case InterstitialOutcome::Shown:
            // With the default script the ad opens at 0.1 seconds and closes at 0.1 + 1.0 = 1.1.
            // With a length of 0 both fall due together, and queue order still puts opened first.
            Queue(script.openDelay, &FireInterstitialOpened);
            Queue(script.openDelay + script.length, &FireInterstitialClosed);
            break;
        case InterstitialOutcome::ShowFailed: {
            const Error error = script.error;
            Queue(script.openDelay, [error] { FireInterstitialShowFailed(error); });
            break;
        }
        case InterstitialOutcome::Silent: break;
    }
}

bool AdMediationService::IsInterstitialPlacementCapped(const std::string& placementName) {
    return IsCapped(INTERSTITIAL, placementName);
}

bool AdMediationService::IsRewardedVideoAvailable() { return HasUnit(REWARDED_VIDEO) && S().rewardedAvailable; }

bool AdMediationService::IsRewardedVideoPlacementCapped(const std::string& placementName) {
    return IsCapped(REWARDED_VIDEO, placementName);
}

// Plays the next queued script or the default one. Availability is left as it is, so shows can
// follow one another without a load, and capping is not consulted here.
void AdMediationService::ShowRewardedVideo(const std::string& placementName) {
    Record("ShowRewardedVideo(" + placementName + ")");
    if (!IsRewardedVideoAvailable()) {
        Queue(0.0, [] { FireRewardedShowFailed(Error{509, "No ads to show"}); });
        return;
    }
    RewardedScript script = S().defaultRewarded;
    if (!S().rewardedShows.empty()) {
        script = S().rewardedShows.front();
        S().rewardedShows.pop_front();
    }
    Placement reward = script.reward;
    // The requested placement replaces the scripted name, while reward name and amount come from
    // the script: by default "bribe" earns 1 "Reward".
    reward.placementName = placementName;
    const double open = script.openDelay;
    const double end = script.openDelay + script.length;
    using R = RewardedCallbacks;
    auto opened = [] {
        FireRewarded(&R::opened);
        FireRewarded(&R::started);
    };
    switch (script.outcome) {
        case RewardedOutcome::Finish:
            Queue(open, opened);
            // One entry for all three, so the reward arrives before closed and within the same
            // Dispatch.
            Queue(end, [reward] {
                FireRewarded(&R::ended);
                FireRewardedReward(reward);
                FireRewarded(&R::closed);
            });
            break;
        case RewardedOutcome::LateFinish:
            Queue(open, opened);
            Queue(end, [] {
                FireRewarded(&R::ended);
                FireRewarded(&R::closed);
            });
            // By default the ad closes at 1.1 seconds and the reward follows at 1.6. Queued after
            // the close, it stays behind it even with a rewardDelay of 0.
            Queue(end + script.rewardDelay, [reward] { FireRewardedReward(reward); });
            break;
        case RewardedOutcome::Skip:
            Queue(open, opened);
            Queue(end, [] { FireRewarded(&R::closed); });
            break;
        case RewardedOutcome::Fail: {
            const Error error = script.error;
            Queue(open, [error] { FireRewardedShowFailed(error); });
            break;
        }
        case RewardedOutcome::Silent: break;
    }
}

// Without a placement name the record ends in an empty field, as in "LoadBanner(BANNER,2,)". The
// call is recorded even if the unit was not initialised.
void AdMediationService::LoadBanner(BannerSize size, int32_t position, const std::optional<std::string>& placementName) {
    Record(std::string("LoadBanner(") + BannerSizeName(size) + "," + std::to_string(position) + "," +
           placementName.value_or("") + ")");
    if (!HasUnit(BANNER)) return;
    const LoadScript script = S().bannerLoad;
    // Makes earlier loads outdated. If this load gets 1 and DestroyBanner then raises the counter
    // to 2, the queued entry still holds 1 and returns without a callback.
    const uint64_t generation = ++S().bannerGeneration;
    Queue(script.latency, [script, generation] {
        if (generation != S().bannerGeneration) return;  // destroyed or loaded again meanwhile
        if (script.succeeds) {
            S().bannerLoaded = true;
            if (S().banner.loaded) S().banner.loaded();
        } else if (S().banner.loadFailed) {
            S().banner.loadFailed(script.error);
        }
    });
}

void AdMediationService::DestroyBanner() {
    Record("DestroyBanner");
    S().bannerLoaded = false;
    ++S().bannerGeneration;
}

// Takes the delta off every waiting entry, splits off those at or below zero, sorts them and runs
// them.
int AdMediationService::Dispatch(double unscaledDeltaSeconds) {
    auto& pending = S().pending;
    if (pending.empty()) return 0;
    std::vector<Pending> due;
    std::vector<Pending> waiting;
    for (auto& entry : pending) {
        entry.remaining -= unscaledDeltaSeconds;
        (entry.remaining <= 0.0 ? due : waiting).push_back(std::move(entry));
    }
    // The queue is put back before any callback runs, so Queue can append to it while the loop
    // below walks the separate due list.
    pending = std::move(waiting);
    // The ones that fell due first run first; ties in queue order.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        // Smaller means due earlier: delays of 0.1 and 1.1 queued together become -1.9 and -0.9
        // after a delta of 2.0, so the first one runs first.
        return a.remaining != b.remaining ? a.remaining < b.remaining : a.sequence < b.sequence;
    });
    // Callbacks may queue more: those wait for the next dispatch.
    for (auto& entry : due) entry.run();
    // Counts entries run, including those that found no listener or an outdated banner load.
    return static_cast<int>(due.size());
}

std::size_t AdMediationService::PendingCallbacks() { return S().pending.size(); }

void AdMediationService::SetInterstitialLoad(LoadScript script) { S().interstitialLoad = std::move(script); }
void AdMediationService::SetBannerLoad(LoadScript script) { S().bannerLoad = std::move(script); }
// Sets the flag without calling ready. A load still in the queue can turn it true again when it
// succeeds.
void AdMediationService::SetInterstitialReady(bool ready) { S().interstitialReady = ready; }
// Replaces answers left over from an earlier script instead of adding to them.
void AdMediationService::SetInterstitialReadyAnswers(std::vector<bool> answers) {
    S().readyAnswers.assign(answers.begin(), answers.end());
}

void AdMediationService::SetRewardedAvailable(bool available) {
    // Setting the same value again reports nothing. Before Init names the rewarded unit a change
    // is silent too, and Init then reports the value it finds.
    if (S().rewardedAvailable == available) return;
    S().rewardedAvailable = available;
    if (HasUnit(REWARDED_VIDEO)) Queue(0.0, [available] { FireRewardedAvailability(available); });
}

void AdMediationService::SetPlacementCapped(std::string_view adUnit, const std::string& placementName, bool capped) {
    auto& placements = S().capped[std::string(adUnit)];
    if (capped)
        placements.insert(placementName);
    else
        placements.erase(placementName);
}

void AdMediationService::QueueInterstitialShow(InterstitialScript script) {
    S().interstitialShows.push_back(std::move(script));
}
void AdMediationService::QueueRewardedShow(RewardedScript script) { S().rewardedShows.push_back(std::move(script)); }
void AdMediationService::SetDefaultInterstitialShow(InterstitialScript script) {
    S().defaultInterstitial = std::move(script);
}
void AdMediationService::SetDefaultRewardedShow(RewardedScript script) { S().defaultRewarded = std::move(script); }

// Starts from fresh scripts, so delays, lengths and rewards set earlier as defaults go back to
// their starting values as well.
void AdMediationService::SetShowOutcome(ShowOutcome outcome) {
    InterstitialScript interstitial;
    RewardedScript rewarded;
    switch (outcome) {
        case ShowOutcome::Finish: break;
        case ShowOutcome::Skip: rewarded.outcome = RewardedOutcome::Skip; break;
        case ShowOutcome::Fail:
            interstitial.outcome = InterstitialOutcome::ShowFailed;
            rewarded.outcome = RewardedOutcome::Fail;
            // Needed because a rewarded script starts with error 520; the interstitial one already
            // starts with 509 and "Show Fail".
            rewarded.error = Error{509, "Show Fail"};
            break;
        case ShowOutcome::NoInternet:
            interstitial.outcome = InterstitialOutcome::ShowFailed;
            interstitial.error = Error{520, "No internet connection"};
            rewarded.outcome = RewardedOutcome::Fail;
            rewarded.error = Error{520, "No internet connection"};
            break;
        case ShowOutcome::Silent:
            interstitial.outcome = InterstitialOutcome::Silent;
            rewarded.outcome = RewardedOutcome::Silent;
            break;
    }
    // Queued scripts would otherwise play before the new defaults.
    S().interstitialShows.clear();
    S().rewardedShows.clear();
    S().defaultInterstitial = interstitial;
    S().defaultRewarded = rewarded;
}

// Matches exact lower-case names; anything else gives no value, so the caller can tell an unknown
// name from a real outcome.
std::optional<AdMediationService::ShowOutcome> AdMediationService::ShowOutcomeNamed(std::string_view name) {
    if (name == "finish") return ShowOutcome::Finish;
    if (name == "skip") return ShowOutcome::Skip;
    if (name == "fail") return ShowOutcome::Fail;
    if (name == "no-internet") return ShowOutcome::NoInternet;
    if (name == "silent") return ShowOutcome::Silent;
    return std::nullopt;
}

std::vector<std::string> AdMediationService::Calls() { return S().calls; }
std::optional<std::string> AdMediationService::AppKey() { return S().appKey; }
std::optional<std::string> AdMediationService::UserId() { return S().userId; }
std::vector<std::string> AdMediationService::InitialisedAdUnits() { return S().unitOrder; }
bool AdMediationService::IsBannerLoaded() { return S().bannerLoaded; }

// Also drops the queue, so callbacks waiting from before the reset do not reach listeners set
// after it.
void AdMediationService::Reset() { S() = State{}; }

}  // namespace Platform
