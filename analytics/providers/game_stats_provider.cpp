/*
 * Turns a progression report into one call on the game-stats service: the two numbers and the
 * phase become text ids, the state becomes the service's status, and the score goes along only
 * when there is one. Nothing is kept between calls, and the lists of the base class play no part
 * on this path.
 */
#include "analytics/providers/game_stats_provider.h"

#include "platform/services/game_stats_service.h"

namespace SVAnalytics {

namespace {

using Status = Platform::GameStatsService::ProgressionStatus;

// Any state other than COMPLETE or FAIL falls to the default and is reported as Start, so a new
// state needs its own case here.
Status StatusOf(Provider::ProgressState state) {
    switch (state) {
        case Provider::ProgressState::COMPLETE: return Status::Complete;
        case Provider::ProgressState::FAIL: return Status::Fail;
        default: return Status::Start;
    }
}

}  // namespace

GameStatsProvider::GameStatsProvider() : Provider(PROVIDER_NAME) { Platform::GameStatsService::Initialize(); }

void GameStatsProvider::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                             ProgressState progressState, int32_t score) {
    // The numbers are written without padding: level 7, stage 12 gives "Level_7" and "Stage_12".
    const std::string level = "Level_" + std::to_string(levelNumber);
    const std::string stage = "Stage_" + std::to_string(stageNumber);
    const std::string phase = progressPhase == ProgressPhase::FIGHT_WITH_BOSS ? "Fight_With_Boss" : "Level_Progress";
    // The sentinel picks the overload without a score, so -1 never reaches the service as a
    // result; a score of 0 is a real one and is sent.
    if (score == NO_SCORE)
        Platform::GameStatsService::NewProgressionEvent(StatusOf(progressState), level, stage, phase);
    else
        Platform::GameStatsService::NewProgressionEvent(StatusOf(progressState), level, stage, phase, score);
}

}  // namespace SVAnalytics
