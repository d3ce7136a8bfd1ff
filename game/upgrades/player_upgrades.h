#pragma once
// PlayerUpgrades: what the burglar asks of the game's upgrades, which live
// with the economy above: his running speed and the effect template shown
// when an upgrade is bought (the template's UpgradeManager::UpgradeUpgraded
// says when). Until a module installs its sources the speed is that of
// upgrade level 0: the saved "player_speed", else the settings'
// playerStartSpeed; and no upgrade has an effect.

#include <functional>
#include <memory>
#include <string>

#include "engine/prefab.h"
#include "platform/reset_hooks.h"

class PlayerUpgrades {
public:
    using SpeedSource = std::function<float()>;
    using VFXSource = std::function<std::shared_ptr<const Engine::Prefab>(const std::string& upgrade)>;

    static float GetPlayerSpeed();
    static std::shared_ptr<const Engine::Prefab> GetVFX(const std::string& upgrade) {
        return s_vfxSource ? s_vfxSource(upgrade) : nullptr;
    }
    static void SetSources(SpeedSource speed, VFXSource vfx) {
        s_speedSource = std::move(speed);
        s_vfxSource = std::move(vfx);
    }

    static void Reset() {
        s_speedSource = nullptr;
        s_vfxSource = nullptr;
    }

private:
    static inline SpeedSource s_speedSource;
    static inline VFXSource s_vfxSource;
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &PlayerUpgrades::Reset);
};
