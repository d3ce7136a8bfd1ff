#pragma once
// LevelDataManager: a local source of level records (settings assets set in
// the scene), answered in list order. Nothing in the game feeds it to the
// level manager; the back end's list is the one played.

#include <memory>
#include <vector>

#include "core/utils/mono_singleton.h"
#include "game/level/level_scriptable.h"

class LevelDataManager : public SVCore::Utils::MonoSingleton<LevelDataManager> {
public:
    void SetLevels(std::vector<LevelScriptable> levels) { m_levels = std::move(levels); }
    // The records of the list, in order (an asset without a record gives none).
    std::vector<std::shared_ptr<GameRequests::Level>> GetLevels() const;

protected:
    void Init() override {}

private:
    std::vector<LevelScriptable> m_levels;
};
