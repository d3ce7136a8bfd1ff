#pragma once
// SpeedUpgrade: the level of the game's speed upgrade, as the level manager
// counts stages completed after buying it. The upgrade module supplies the
// level through SetLevelSource; until then no speed upgrade is owned (0).

#include <functional>

#include "platform/reset_hooks.h"

class SpeedUpgrade {
public:
    static int GetLevel() { return s_levelSource ? s_levelSource() : 0; }
    static void SetLevelSource(std::function<int()> source) { s_levelSource = std::move(source); }

    static void Reset() { s_levelSource = nullptr; }

private:
    static inline std::function<int()> s_levelSource;
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SpeedUpgrade::Reset);
};
