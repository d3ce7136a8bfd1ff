#pragma once
// WorldData: one world of the level list, its stage records in play order
// (the last one normally "endstage").

#include <memory>
#include <vector>

#include "backend/levels/level.h"

struct WorldData {
    std::vector<std::shared_ptr<GameRequests::Level>> scenes;
};
