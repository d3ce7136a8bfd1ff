#pragma once
// ScenarioDifficulty: per-stage rows of piece difficulties for the
// generator's override mode (row r lists the difficulty bucket of each piece).

#include <vector>

class ScenarioDifficulty {
public:
    enum class Difficulty {
        DIFFICULTY_EASY = 0,
        DIFFICULTY_EASY_MEDIUM = 1,
        DIFFICULTY_MEDIUM = 2,
        DIFFICULTY_MEDIUM_HARD = 3,
        DIFFICULTY_HARD = 4,
    };

    struct LevelDifficulty {
        std::vector<int> m_chunkDifficulties;
    };

    std::vector<LevelDifficulty> Levels;
};
