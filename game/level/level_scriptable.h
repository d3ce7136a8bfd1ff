#pragma once
// LevelScriptable: a settings asset holding one level record.

#include <memory>

#include "backend/levels/level.h"

struct LevelScriptable {
    std::shared_ptr<GameRequests::Level> level;
};
