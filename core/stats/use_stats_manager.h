#pragma once
// Use statistics: how often the application was started and came back from
// the background, how many plays were recorded, when and with which version
// it was installed, how long it has been in the foreground and how many
// interstitials were watched. The values live in the save bucket
// "BUCKET_USE_STATS"; on going to the background the session is closed and
// "session_length" is sent, naming the topmost visible pop-up and screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/handles/handle_target.h"
#include "core/utils/time_utils.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace SVCore::SaveData {
class SaveDataManager;
}

namespace SVCore::Stats {

// Reached by others through handles (HandleTarget), which read as none once it is deleted.
class UseStatsManager : public HandleTarget {
public:
    // Names of statistics in the special-offer rules.
    static constexpr const char* TRIGGER_TYPE_SESSION_COUNT = "session_count";
    static constexpr const char* TRIGGER_TYPE_BOOT_COUNT = "boot_count";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_INSTALL = "time_since_install";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_SESSION_START = "time_since_session_start";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_LAST_OFFER = "time_since_last_offer";

    static constexpr const char* SESSION_LENGTH_EVENT = "session_length";
    // Sessions up to this long (ms) send no event.
    static constexpr int64_t MIN_REPORTED_SESSION_LENGTH = 1001;

    // One candidate while naming the topmost visible pop-up or screen.
    struct VisibleAnalyticItem {
        int32_t layerValue = 0;
        int32_t sortOrder = 0;
        std::string itemName;
    };

    // The session starts now.
    UseStatsManager();

    // Start-up counting: install time and versions, boots.
    void Initialise(SaveData::SaveDataManager& saveDataManager);
    // Going to the background closes the session (and reports it); coming
    // back counts a session and starts the session clock again.
    void DoOnApplicationPause(bool paused);
    // Counts a play, this boot and ever, and raises the new-play event.
    void RecordANewPlay();

    int32_t GetNumberOfBoots() const;
    int32_t GetNumberOfSessions() const;
    int32_t GetTotalNumberOfPlays() const;
    int32_t GetInterstitialsWatched() const;
    int64_t GetInstallTime() const;
    int64_t GetTimeSinceInstallTime() const;
    int64_t GetTimeSinceSessionStartTime() const;
    // Foreground time of every closed session plus the running one, in ms.
    int64_t GetAccumulativeSessionTime() const;
    int64_t GetAccumulativeSessionTimeSeconds() const;
    // True when the running version differs from the one first installed.
    bool GetHasBeenUpdated() const;
    void SendSessionLengthAnalytic();

    int32_t GetNumberOfBootsThisVersion() const;
    int32_t GetNumberOfSessionsThisVersion() const;
    int64_t GetLastSessionFinishedTimeStamp() const;
    int64_t GetSessionStartTime() const { return m_sessionStartTime; }
    int32_t GetNumberOfPlaysThisBoot() const { return m_gamesPlayedThisBoot; }
    Utils::DateTime DateTimeSinceInstall() const;
    // Whole days (truncated) from the install time to now.
    int32_t NumberOfDaysSinceInstall() const;
    // Calendar days from the install date to today's date, both taken in UTC.
    int32_t NumberOfDaysSinceInstallIgnoringTime() const;

    // Where the core canvas comes from (the core user interface sets it);
    // none by default. An empty function restores the default.
    static void SetCanvasSource(std::function<Engine::Transform*()> source);
    static void ResetStatics();

private:
    // Keeps `candidate` as the best of its kind when it is the first one, or
    // on a greater layer, or on the same layer with a greater order.
    static void CompareBestItem(std::optional<VisibleAnalyticItem>& best, const VisibleAnalyticItem& candidate);
    static VisibleAnalyticItem NewBestItem(int32_t layerValue, int32_t sortOrder, const std::string& itemName);
    struct VisibleItems {
        std::optional<VisibleAnalyticItem> popUp;
        std::optional<VisibleAnalyticItem> screen;
    };
    static VisibleItems FindTopmostVisibleItems();

    int32_t m_gamesPlayedThisBoot = 0;
    int64_t m_sessionStartTime = 0;
};

}  // namespace SVCore::Stats
