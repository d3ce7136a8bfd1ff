/*
 * Turns the calls made during a stage attempt into typed parameters. A constructor may store the
 * level and stage, and the setters then write one key apiece into the table inherited from
 * BaseSchema, in whatever order the game reports them. A later call for the same key replaces the
 * earlier value, and a statistic that was not set has no key. Damage and health can also be read
 * back, so a caller can keep running totals in the record.
 */
#include "core/analytics/gameplay/game_over_stats_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

std::string GameOverStatsSchema::OutcomeName(CompletedStatus completedStatus) {
    switch (completedStatus) {
        case CompletedStatus::SUCCESS: return "success";
        case CompletedStatus::FAILED: return "failed";
        case CompletedStatus::RETRY: return "retry";
        case CompletedStatus::SKIPPED: return "skipped";
    }
    // The switch has no default, so compilers can warn when a new status lacks a case; an
    // undeclared value such as 7 becomes "7".
    return std::to_string(static_cast<int32_t>(completedStatus));
}

GameOverStatsSchema::GameOverStatsSchema() : OpenSchema(EVENT_NAME) {}

GameOverStatsSchema::GameOverStatsSchema(const std::string& levelID, int32_t levelNumber, const std::string& stageID,
                                         int32_t stageNumber)
    : OpenSchema(EVENT_NAME) {
    // A missing id leaves no key instead of an empty text. For ("", 3, "s2", 1) the record gets
    // stage id "s2", level 3 and stage 1, but no level id.
    if (!levelID.empty()) SetTyped<Keys::GameLevelID>(levelID);
    if (!stageID.empty()) SetTyped<Keys::GameStageID>(stageID);
    SetTyped<Keys::GameLevelValue>(levelNumber);
    SetTyped<Keys::GameStageValue>(stageNumber);
}

void GameOverStatsSchema::SetGameStageOutcome(CompletedStatus completedStatus) {
    SetTyped<Keys::GameStageOutcome>(OutcomeName(completedStatus));
}

void GameOverStatsSchema::SetGameStageItem(const std::string& item) { SetTyped<Keys::GameStageItem>(item); }
void GameOverStatsSchema::SetGameLevelContext(const std::string& context) {
    SetTyped<Keys::GameLevelContext>(context);
}
void GameOverStatsSchema::SetGameStageContext(const std::string& context) {
    // Free text here, although game_level_progress stores its state name under the same key.
    SetTyped<Keys::GameStageContext>(context);
}
void GameOverStatsSchema::SetGameStageEnvObjectID(const std::string& id) {
    SetTyped<Keys::GameStageEnvObjectID>(id);
}
void GameOverStatsSchema::SetGameStagePlayerObjectID(const std::string& id) {
    SetTyped<Keys::GameStagePlayerObjectID>(id);
}
void GameOverStatsSchema::SetGameStageRewardID(const std::string& id) { SetTyped<Keys::GameStageRewardID>(id); }
void GameOverStatsSchema::SetGameStageRewardType(const std::string& type) {
    SetTyped<Keys::GameStageRewardType>(type);
}
void GameOverStatsSchema::SetGameLevelType(const std::string& type) { SetTyped<Keys::GameLevelType>(type); }

void GameOverStatsSchema::SetGameStageRewardUsed(bool used) { SetTyped<Keys::GameStageRewardUsed>(used); }
void GameOverStatsSchema::SetGameStageDuration(int64_t duration) { SetTyped<Keys::GameStageDuration>(duration); }
void GameOverStatsSchema::SetGameStageProgression(float progress) {
    SetTyped<Keys::GameStageProgression>(progress);
}
void GameOverStatsSchema::SetGameStageCount(int32_t count) { SetTyped<Keys::GameStageCount>(count); }
void GameOverStatsSchema::SetGameStageScore(int32_t score) { SetTyped<Keys::GameStageScore>(score); }
void GameOverStatsSchema::SetGameStagePlayerObjectCount(int32_t count) {
    SetTyped<Keys::GameStagePlayerObjectCount>(count);
}
void GameOverStatsSchema::SetGameStageEnvObjectCount(int32_t count) {
    SetTyped<Keys::GameStageEnvObjectCount>(count);
}
void GameOverStatsSchema::SetGameStagePosition(int32_t position) { SetTyped<Keys::GameStagePosition>(position); }
void GameOverStatsSchema::SetGameStageDistance(float distance) { SetTyped<Keys::GameStageDistance>(distance); }

int32_t GameOverStatsSchema::GameStageEnvObjectDamage() const {
    // The requested type must be exactly the key's declared type, or GetDictValue returns 0 even
    // when a value is stored. A result of 0 can also mean a stored 0.
    return GetDictValue<Keys::GameStageEnvObjectDamage, int32_t>();
}
void GameOverStatsSchema::SetGameStageEnvObjectDamage(int32_t damage) {
    // Replaces the total and does not add to it. To count hits of 15 and 10, a caller reads 0 and
    // sets 15, then reads 15 and sets 25.
    SetTyped<Keys::GameStageEnvObjectDamage>(damage);
}
int32_t GameOverStatsSchema::GameStageEnvObjectHealth() const {
    return GetDictValue<Keys::GameStageEnvObjectHealth, int32_t>();
}
void GameOverStatsSchema::SetGameStageEnvObjectHealth(int32_t health) {
    SetTyped<Keys::GameStageEnvObjectHealth>(health);
}

}  // namespace SVAnalytics
