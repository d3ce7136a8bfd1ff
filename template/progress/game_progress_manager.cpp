/*
 * Holds the level and stage counters in memory and writes each change to Stelvo at once, so the
 * saved values follow the fields. Init must have run before the counters mean anything. Every
 * stage action ends in Report, which sends the same level, stage and state through two analytics
 * calls.
 */
#include "template/progress/game_progress_manager.h"

#include "core/analytics/gameplay/game_level_progress_schema.h"
#include "core/facade/kestrun.h"
#include "settings/facade/stelvo.h"
#include "template/progress/level_completed.h"

namespace SVGameplay {

int32_t GameProgressManager::CurrentLevel() {
    GameProgressManager* manager = Instance();
    return manager ? manager->m_currentLevel : 0;
}

int32_t GameProgressManager::CurrentStage() {
    GameProgressManager* manager = Instance();
    return manager ? manager->m_currentStage : 0;
}

void GameProgressManager::Init() {
    m_currentLevel = Stelvo::GetInt(LEVEL_KEY, 0);
    m_currentStage = Stelvo::GetInt(STAGE_KEY, 0);
}

void GameProgressManager::OverrideLevel(int32_t level) {
    m_currentLevel = level;
    Stelvo::SetInt(LEVEL_KEY, m_currentLevel);
}

void GameProgressManager::OverrideStage(int32_t stage) {
    m_currentStage = stage;
    Stelvo::SetInt(STAGE_KEY, m_currentStage);
}

void GameProgressManager::StartStage() { Report(m_currentLevel, m_currentStage, ProgressState::START); }

bool GameProgressManager::CompleteStage(int32_t levelSize, int32_t score) {
    (void)score;
    // Copied before the counters move, because the report at the end must name the stage that was
    // played, not the next one.
    const int32_t level = m_currentLevel;
    const int32_t stage = m_currentStage;
    OverrideStage(stage + 1);
    bool levelComplete = false;
    // With levelSize 3, completing stage 2 of level 1 first saves stage 3, then stage 0 and level
    // 2, and reports level 1, stage 2. A levelSize of 0 or less keeps counting stages.
    if (levelSize > 0 && m_currentStage >= levelSize) {
        OverrideStage(0);
        OverrideLevel(level + 1);
        // Raised after both counters are saved, so handlers already read the new level and stage
        // 0.
        LevelCompleted::SendLevelCompletedEvent();
        levelComplete = true;
    }
    Report(level, stage, ProgressState::COMPLETE);
    return levelComplete;
}

void GameProgressManager::FailStage() { Report(m_currentLevel, m_currentStage, ProgressState::FAIL); }

void GameProgressManager::Report(int32_t level, int32_t stage, ProgressState state) {
    auto* analytics = SVCore::Kestrun::Analytics();
    if (!analytics) return;
    analytics->SendProgressionEvent(level, stage, SVCore::IAnalyticsHandler::ProgressPhase::LEVEL_PROGRESS, state, 0);
    analytics->AddEvent(SVAnalytics::GameLevelProgressSchema(level, stage, state));
}

}  // namespace SVGameplay
