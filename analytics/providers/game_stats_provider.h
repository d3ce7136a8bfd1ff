#pragma once
// GameStatsProvider ("GA"): the router's provider for the game-analytics
// service, which takes progression events only. Construction initialises the
// service. A progression goes as status Start, Complete or Fail with the ids
// "Level_<level>", "Stage_<stage>" and "Fight_With_Boss" or
// "Level_Progress" by phase, with the score unless it is -1.

#include <cstdint>
#include <string>

#include "analytics/providers/provider.h"

namespace SVAnalytics {

class GameStatsProvider : public Provider {
public:
    static constexpr const char* PROVIDER_NAME = "GA";
    // Callers send this score when there is none.
    static constexpr int32_t NO_SCORE = -1;

    GameStatsProvider();

    void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int32_t score) override;
};

}  // namespace SVAnalytics
