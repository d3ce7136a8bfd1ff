#pragma once
// GameManager: the game scene's hub object. Here its first-boot flag, true
// until the first stage has been generated, the camera rig of the scene and
// the registered burglar, and the current stage's treasure; the enemy
// registry, the caught light pulse and the control hint join it later.
//
// Lifetime rule: the rig, the burglar and the treasure are held through
// handles; a destroyed one reads as none.

#include "core/utils/mono_singleton.h"
#include "engine/ref.h"
#include "game/loot/treasure_base.h"
#include "game/player/player_follower.h"

class Player;

class GameManager : public SVCore::Utils::MonoSingleton<GameManager> {
public:
    bool FirstBoot() const { return m_firstBoot; }
    void SetFirstBoot(bool firstBoot) { m_firstBoot = firstBoot; }

    void SetPlayerFollower(PlayerFollower* follower) { m_playerFollower = follower; }
    PlayerFollower* GetPlayerFollower() const { return m_playerFollower.Get(); }
    // Keeps the burglar and registers it with the camera rig; answers the rig (none without one).
    PlayerFollower* RegisterPlayerToFollower(Player* player);
    Player* GetPlayer() const { return m_player.Get(); }
    void RegisterLevelTreasure(TreasureBase* treasureBase) { m_levelTreasure = treasureBase; }
    TreasureBase* GetLevelTreasure() const { return m_levelTreasure.Get(); }

protected:
    // Also answers the burglar's questions (player/player_hub.h).
    void Init() override;

private:
    bool m_firstBoot = true;
    Engine::Ref<PlayerFollower> m_playerFollower;
    Engine::Ref<Player> m_player;
    Engine::Ref<TreasureBase> m_levelTreasure;
};
