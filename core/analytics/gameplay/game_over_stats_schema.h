#pragma once
// GameOverStatsSchema: the open record "game_over_stats" of one stage
// attempt, opened when the stage is loaded and filled until the attempt
// ends: the level and stage, how the attempt ended ("game_stage_outcome":
// "success", "failed", "retry", "skipped") and the attempt's statistics.
// A record made without arguments (one joined after a pause sent the
// previous one) carries only what is set on it.

#include <cstdint>
#include <string>

#include "core/analytics/open_schema.h"

namespace SVAnalytics {

class GameOverStatsSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "game_over_stats";

    enum class CompletedStatus : int32_t { SUCCESS = 0, FAILED = 1, RETRY = 2, SKIPPED = 3 };
    // The status's name in lower case; the number's decimal text for a value
    // outside the declared ones.
    static std::string OutcomeName(CompletedStatus completedStatus);

    GameOverStatsSchema();
    // Empty ids are left out; the numbers are always recorded.
    GameOverStatsSchema(const std::string& levelID, int32_t levelNumber, const std::string& stageID,
                        int32_t stageNumber);

    void SetGameStageOutcome(CompletedStatus completedStatus);

    void SetGameStageItem(const std::string& item);
    void SetGameLevelContext(const std::string& context);
    void SetGameStageContext(const std::string& context);
    void SetGameStageEnvObjectID(const std::string& id);
    void SetGameStagePlayerObjectID(const std::string& id);
    void SetGameStageRewardID(const std::string& id);
    void SetGameStageRewardType(const std::string& type);
    void SetGameLevelType(const std::string& type);

    void SetGameStageRewardUsed(bool used);
    // Seconds.
    void SetGameStageDuration(int64_t duration);
    void SetGameStageProgression(float progress);
    void SetGameStageCount(int32_t count);
    void SetGameStageScore(int32_t score);
    void SetGameStagePlayerObjectCount(int32_t count);
    void SetGameStageEnvObjectCount(int32_t count);
    void SetGameStagePosition(int32_t position);
    void SetGameStageDistance(float distance);

    // 0 while unset.
    int32_t GameStageEnvObjectDamage() const;
    void SetGameStageEnvObjectDamage(int32_t damage);
    int32_t GameStageEnvObjectHealth() const;
    void SetGameStageEnvObjectHealth(int32_t health);
};

}  // namespace SVAnalytics
