#pragma once
// GameProgressManager: the player's place in the game as two saved counters,
// the level (in the heist: the world) and the stage within it, both from 0.
// Completing a stage advances them; starting, completing and failing a stage
// each send a progression event and a closed "game_level_progress" record
// for the stage played. The level manager is its only writer.

#include <cstdint>

#include "core/facade/module_interfaces.h"
#include "core/utils/mono_singleton.h"

namespace SVGameplay {

class GameProgressManager : public SVCore::Utils::MonoSingleton<GameProgressManager> {
public:
    static constexpr const char* LEVEL_KEY = "progress_manager_level";
    static constexpr const char* STAGE_KEY = "progress_manager_stage";
    using ProgressState = SVCore::IAnalyticsHandler::ProgressState;

    // The singleton's counters (0 when there is none).
    static int32_t CurrentLevel();
    static int32_t CurrentStage();

    // Set the counter and save it; the other counter stays.
    void OverrideLevel(int32_t level);
    void OverrideStage(int32_t stage);

    void StartStage();
    // Stage + 1; when levelSize > 0 and it reaches levelSize: stage 0, level + 1,
    // LevelCompleted raised and true answered. `score` is not used.
    bool CompleteStage(int32_t levelSize = 1, int32_t score = -1);
    void FailStage();

protected:
    // Loads both counters from the saved values (absent reads as 0).
    void Init() override;

private:
    static void Report(int32_t level, int32_t stage, ProgressState state);

    int32_t m_currentLevel = 0;
    int32_t m_currentStage = 0;
};

}  // namespace SVGameplay
