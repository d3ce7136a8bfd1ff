#pragma once
// PlayerFollower: the camera rig, a scene object of the game scene whose
// position is the burglar's eye. Here only what the game manager hands it:
// the registered burglar. Its modes (start-screen orbit, fly-in, follow,
// extraction view) join it later.
//
// Lifetime rule: the burglar is a stage object held through a handle; it reads
// as none once its stage is gone.

#include "engine/component.h"
#include "engine/ref.h"
#include "game/player/player.h"

class PlayerFollower : public Engine::Component {
public:
    // Keeps the burglar set up for the current stage.
    void RegisterPlayer(Player* player) { m_player = player; }
    Player* GetPlayer() const { return m_player.Get(); }

private:
    Engine::Ref<Player> m_player;
};
