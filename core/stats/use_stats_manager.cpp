/*
 * Keeps use counts and times in the save data and reports a session's length when the application
 * is paused. Initialise runs at start-up on the save manager it is given; the other counters and
 * times go through Kestrun::Core(), and without it they read 0 or skip the write.
 * m_sessionStartTime links the timing methods: the constructor and a resume set it, and a pause
 * measures from it. For the report, FindTopmostVisibleItems asks the registered source for the
 * canvas and ranks its active children by their sorting.
 */
#include "core/stats/use_stats_manager.h"

#include <limits>
#include <utility>
#include <vector>

#include "core/device/application.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_use_stats.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_canvas.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "platform/reset_hooks.h"

namespace SVCore::Stats {

namespace {

using Keys = SaveData::BucketUseStats;

int64_t Now() { return Utils::TimeUtils::GetEpochTimeMills(); }

// A local static is built on first use, so the source can be set or reset at any point of
// start-up, whatever order the statics of different files are initialised in.
std::function<Engine::Transform*()>& CanvasSource() {
    static std::function<Engine::Transform*()> s_source;
    return s_source;
}

int32_t ReadInt(const char* key) {
    auto* core = Kestrun::Core();
    return core ? core->GetInt(key, 0) : 0;
}

// Counts of boots, sessions and plays: a negative stored count (damaged data)
// reads as 0, and a count stops at its largest value instead of wrapping.
int32_t CountOf(int32_t stored) { return stored < 0 ? 0 : stored; }
int32_t Raised(int32_t stored) {
    // Clamping comes first, so a stored -5 is raised to 1, not to -4.
    stored = CountOf(stored);
    return stored == std::numeric_limits<int32_t>::max() ? stored : stored + 1;
}

int32_t ReadCount(const char* key) { return CountOf(ReadInt(key)); }

void RaiseCount(Kestrun::CoreAccess& core, const char* key) { core.SetInt(key, Raised(core.GetInt(key, 0))); }

int64_t ReadLong(const char* key) {
    auto* core = Kestrun::Core();
    return core ? core->GetLong(key, 0) : 0;
}

}  // namespace

UseStatsManager::UseStatsManager() : m_sessionStartTime(Now()) {}

// Each call counts one boot, so it must run once per start.
void UseStatsManager::Initialise(SaveData::SaveDataManager& saveData) {
    // 0 means that no install time is stored yet; later starts find a value and leave it alone.
    if (saveData.GetLong(Keys::INSTALL_TIME, {}, 0) == 0) saveData.SetLong(Keys::INSTALL_TIME, {}, Now());
    saveData.SetInt(Keys::BOOT_COUNT, {}, Raised(saveData.GetInt(Keys::BOOT_COUNT, {}, 0)));
    saveData.SetInt(Keys::BOOT_COUNT_THIS_VERSION, {}, Raised(saveData.GetInt(Keys::BOOT_COUNT_THIS_VERSION, {}, 0)));

    const std::string version = Application::GetApplicationVersion();
    // The first start-up of a version (a fresh install included) leaves its
    // boot count at 0: it is reset after being raised.
    if (saveData.GetString(Keys::CURRENT_INSTALL_VERSION, {}, "").value_or("") != version) {
        // Only the counts of this version restart; the totals run on. Storing the version at the
        // end makes the next start of the same version skip this block.
        saveData.SetInt(Keys::SESSION_COUNT_THIS_VERSION, {}, 0);
        saveData.SetInt(Keys::BOOT_COUNT_THIS_VERSION, {}, 0);
        saveData.SetString(Keys::CURRENT_INSTALL_VERSION, {}, version);
    }
    // Written once and kept through later updates, since GetHasBeenUpdated compares the running
    // version with it.
    const auto original = saveData.GetString(Keys::ORIGINAL_INSTALL_VERSION, {}, std::nullopt);
    if (!original || original->empty()) saveData.SetString(Keys::ORIGINAL_INSTALL_VERSION, {}, version);
}

// Pauses and resumes must alternate: only a resume moves m_sessionStartTime, so a second pause in
// a row would add the same time again. Sessions are counted here on resume, not at start-up.
void UseStatsManager::DoOnApplicationPause(bool paused) {
    auto* core = Kestrun::Core();
    const int64_t now = Now();
    if (paused) {
        if (core) {
            core->SetLong(Keys::SESSION_FINISHED_TIME_STAMP, now);
            // With 60000 stored, a start at 1000000 and a pause at 1030000, the total becomes
            // 90000.
            core->SetLong(Keys::ACCUMULATIVE_SESSION_TIME,
                          core->GetLong(Keys::ACCUMULATIVE_SESSION_TIME, 0) + (now - m_sessionStartTime));
        }
        SendSessionLengthAnalytic();
        return;
    }
    if (core) {
        RaiseCount(*core, Keys::SESSION_COUNT);
        RaiseCount(*core, Keys::SESSION_COUNT_THIS_VERSION);
    }
    m_sessionStartTime = now;
}

void UseStatsManager::RecordANewPlay() {
    ++m_gamesPlayedThisBoot;
    if (auto* core = Kestrun::Core()) RaiseCount(*core, Keys::TOTAL_NUMBER_OF_PLAYS);
    // Raised last, so listeners that read the counts already see this play.
    Events::CoreEvents::SendNewPlayRecordedEvent();
}

int32_t UseStatsManager::GetNumberOfBoots() const { return ReadCount(Keys::BOOT_COUNT); }
int32_t UseStatsManager::GetNumberOfSessions() const { return ReadCount(Keys::SESSION_COUNT); }
int32_t UseStatsManager::GetTotalNumberOfPlays() const { return ReadCount(Keys::TOTAL_NUMBER_OF_PLAYS); }
int32_t UseStatsManager::GetInterstitialsWatched() const { return ReadInt(Keys::INTERSTITIALS_WATCHED); }
int64_t UseStatsManager::GetInstallTime() const { return ReadLong(Keys::INSTALL_TIME); }
int64_t UseStatsManager::GetTimeSinceInstallTime() const { return Now() - GetInstallTime(); }
int64_t UseStatsManager::GetTimeSinceSessionStartTime() const { return Now() - m_sessionStartTime; }

int64_t UseStatsManager::GetAccumulativeSessionTime() const {
    return ReadLong(Keys::ACCUMULATIVE_SESSION_TIME) + (Now() - m_sessionStartTime);
}

int64_t UseStatsManager::GetAccumulativeSessionTimeSeconds() const { return GetAccumulativeSessionTime() / 1000; }

bool UseStatsManager::GetHasBeenUpdated() const {
    auto* core = Kestrun::Core();
    const auto original = core ? core->GetString(Keys::ORIGINAL_INSTALL_VERSION, std::nullopt) : std::nullopt;
    return Application::GetApplicationVersion() != original;
}

int32_t UseStatsManager::GetNumberOfBootsThisVersion() const { return ReadCount(Keys::BOOT_COUNT_THIS_VERSION); }
int32_t UseStatsManager::GetNumberOfSessionsThisVersion() const { return ReadCount(Keys::SESSION_COUNT_THIS_VERSION); }
int64_t UseStatsManager::GetLastSessionFinishedTimeStamp() const { return ReadLong(Keys::SESSION_FINISHED_TIME_STAMP); }

Utils::DateTime UseStatsManager::DateTimeSinceInstall() const {
    return Utils::TimeUtils::GetDateTimeFromEpochTime(GetInstallTime());
}

int32_t UseStatsManager::NumberOfDaysSinceInstall() const {
    return static_cast<int32_t>(GetTimeSinceInstallTime() / Utils::TimeUtils::MS_IN_DAYS);
}

int32_t UseStatsManager::NumberOfDaysSinceInstallIgnoringTime() const {
    // Counts the UTC midnights passed: an install at 23:00 and a call at 01:00 the next day give
    // 1, where NumberOfDaysSinceInstall gives 0.
    auto dayOf = [](int64_t ms) {
        int64_t day = ms / Utils::TimeUtils::MS_IN_DAYS;
        if (ms % Utils::TimeUtils::MS_IN_DAYS < 0) --day;  // floor, for times before 1970
        return day;
    };
    return static_cast<int32_t>(dayOf(Now()) - dayOf(GetInstallTime()));
}

// ---- session length ----

void UseStatsManager::CompareBestItem(std::optional<VisibleAnalyticItem>& best, const VisibleAnalyticItem& candidate) {
    // Strict comparisons keep the earlier candidate on a tie, which the visiting order in
    // FindTopmostVisibleItems depends on. The layer decides first: layer 2 with order 0 beats
    // layer 1 with order 50.
    if (!best || candidate.layerValue > best->layerValue ||
        (candidate.layerValue == best->layerValue && candidate.sortOrder > best->sortOrder))
        best = NewBestItem(candidate.layerValue, candidate.sortOrder, candidate.itemName);
}

UseStatsManager::VisibleAnalyticItem UseStatsManager::NewBestItem(int32_t layerValue, int32_t sortOrder,
                                                                  const std::string& itemName) {
    return VisibleAnalyticItem{layerValue, sortOrder, itemName};
}

UseStatsManager::VisibleItems UseStatsManager::FindTopmostVisibleItems() {
    VisibleItems items;
    const auto& source = CanvasSource();
    Engine::Transform* canvas = source ? source() : nullptr;
    if (canvas == nullptr) return items;
    // From the last child (drawn on top) to the first: on a tie the earlier
    // visited, i.e. the later sibling, stays the best.
    for (int i = canvas->ChildCount() - 1; i >= 0; --i) {
        Engine::GameObject* child = canvas->GetChild(i)->GetGameObject();
        if (!child->ActiveInHierarchy()) continue;
        // A child without a canvas of its own gets an ancestor's values, so several children can
        // tie and their sibling order decides.
        const std::optional<CanvasSorting> sorting = ReadCanvasSorting(child);
        if (!sorting) continue;
        const VisibleAnalyticItem candidate{sorting->layerValue, sorting->sortOrder, child->Name()};
        // Pop-ups and screens compete separately, so an open pop-up does not keep the screen
        // beneath it from being named.
        if (child->GetComponent<SVUserInterface::PopUpBase>() != nullptr)
            CompareBestItem(items.popUp, candidate);
        else
            CompareBestItem(items.screen, candidate);
    }
    return items;
}

void UseStatsManager::SendSessionLengthAnalytic() {
    const int64_t now = Now();
    const int64_t length = now - m_sessionStartTime;
    // A session of 1000 ms ends here; one of 1001 ms is reported.
    if (length < MIN_REPORTED_SESSION_LENGTH) return;

    auto* ads = Kestrun::Ads();
    std::vector<AnalyticsParam> params;
    params.push_back({"start_time", Utils::JsonValue(m_sessionStartTime)});
    params.push_back({"end_time", Utils::JsonValue(now)});
    params.push_back({"session_length", Utils::JsonValue(length)});
    params.push_back({"ad_showing", Utils::JsonValue(ads != nullptr && ads->IsAdShowing())});

    const VisibleItems items = FindTopmostVisibleItems();
    if (items.popUp) params.push_back({"pop_up_name", Utils::JsonValue(items.popUp->itemName)});
    if (items.screen) params.push_back({"screen_name", Utils::JsonValue(items.screen->itemName)});

    auto* analytics = Kestrun::Analytics();
    // Without analytics or a handler the report is dropped; nothing is kept here for a later try.
    if (analytics == nullptr || analytics->GetAnalyticsHandler() == nullptr) return;
    analytics->SendEvent(SESSION_LENGTH_EVENT, params);
}

void UseStatsManager::SetCanvasSource(std::function<Engine::Transform*()> source) {
    CanvasSource() = std::move(source);
}

// FindTopmostVisibleItems takes an empty function as no canvas, so reports then go out without
// pop-up and screen names.
void UseStatsManager::ResetStatics() { CanvasSource() = nullptr; }

}  // namespace SVCore::Stats

namespace {
// The variable is there only for its initialiser, which registers the reset while static objects
// are being set up.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVCore::Stats::UseStatsManager::ResetStatics);
}  // namespace
