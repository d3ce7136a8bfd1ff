/*
 * Hands out the assets' own record pointers in list order, with a null entry where an asset has
 * none.
 */
#include "game/level/level_data_manager.h"

std::vector<std::shared_ptr<GameRequests::Level>> LevelDataManager::GetLevels() const {
    std::vector<std::shared_ptr<GameRequests::Level>> levels;
    levels.reserve(m_levels.size());
    for (const LevelScriptable& asset : m_levels) levels.push_back(asset.level);
    return levels;
}
