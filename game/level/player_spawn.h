#pragma once
// PlayerSpawn: the burglar's spawn marker in a stage's piece scene. When
// created it tells the level manager (if there is one), so the newest
// stage's marker wins.

#include "engine/component.h"

class PlayerSpawn : public Engine::Component {
protected:
    void Awake() override;
};
