#include "game/managers/game_manager.h"

#include "game/player/player.h"
#include "game/player/player_hub.h"

PlayerFollower* GameManager::RegisterPlayerToFollower(Player* player) {
    m_player = player;
    PlayerFollower* follower = m_playerFollower.Get();
    if (follower) follower->RegisterPlayer(player);
    return follower;
}

void GameManager::Init() {
    m_firstBoot = true;
    Engine::Ref<GameManager> self(this);
    PlayerHub::SetRegistrar([self](Player* player) -> PlayerFollower* {
        GameManager* game = self.Get();
        return game ? game->RegisterPlayerToFollower(player) : nullptr;
    });
    PlayerHub::SetTreasureQuery([self](const Engine::Vector3& playerPos) -> std::optional<PlayerHub::TreasureLook> {
        GameManager* game = self.Get();
        TreasureBase* treasure = game ? game->GetLevelTreasure() : nullptr;
        if (!treasure || !treasure->CloseEnoughToLockOn(playerPos)) return std::nullopt;
        return PlayerHub::TreasureLook{treasure->GetTransform()->Position(), treasure->TreasurePos()};
    });
}
