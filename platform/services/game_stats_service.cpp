/*
 * Records progression events for a game-analytics service in one shared State. Both
 * NewProgressionEvent overloads build a Progression and pass it to Report, which either throws the
 * scripted failure or stores the event and logs it as a line of text. Initialize just counts and
 * logs, and events do not depend on it.
 */
#include "platform/services/game_stats_service.h"

#include <stdexcept>
#include <utility>

#include "platform/reset_hooks.h"
#include "platform/services/service_call_log.h"

namespace Platform {

namespace {

constexpr const char* SERVICE = "game-analytics";

struct State {
    int initializeCount = 0;
    std::vector<GameStatsService::Progression> progressions;
    std::string failure;
};

State& S() {
    static State s_state;
    return s_state;
}

void Report(GameStatsService::Progression progression) {
    // Comes first so that a failed event leaves no trace in Progressions or the log.
    if (!S().failure.empty()) throw std::runtime_error(S().failure);
    std::string line = std::string("NewProgressionEvent ") + GameStatsService::StatusName(progression.status) + " " +
                       progression.progression01 + " " + progression.progression02 + " " + progression.progression03;
    // Tests whether a score is present, not its value: a score of 0 is logged as " score 0", and
    // no score adds nothing.
    if (progression.score) line += " score " + std::to_string(*progression.score);
    // The line has to be complete by now, because the move empties the strings it was built from.
    S().progressions.push_back(std::move(progression));
    ServiceCallLog::Append(SERVICE, line);
}

[[maybe_unused]] const bool s_resetRegistered = ResetHooks::Add(ResetHooks::Scope::Device, &GameStatsService::Reset);

}  // namespace

// Not affected by FailCalls; repeated calls keep counting.
void GameStatsService::Initialize() {
    ++S().initializeCount;
    ServiceCallLog::Append(SERVICE, "Initialize");
}

void GameStatsService::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, const std::string& progression03) {
    Report({status, progression01, progression02, progression03, std::nullopt});
}

void GameStatsService::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, const std::string& progression03,
                                           int32_t score) {
    Report({status, progression01, progression02, progression03, score});
}

const char* GameStatsService::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the enum, so the caller still gets a valid string.
    return "Start";
}

int GameStatsService::InitializeCount() { return S().initializeCount; }

std::vector<GameStatsService::Progression> GameStatsService::Progressions() { return S().progressions; }

void GameStatsService::FailCalls(std::string message) { S().failure = std::move(message); }

// A fresh State clears the count, the events and the scripted failure together.
void GameStatsService::Reset() { S() = State{}; }

}  // namespace Platform
