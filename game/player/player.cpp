#include "game/player/player.h"

#include <glm/geometric.hpp>

#include "engine/transform.h"

// The level manager places the burglar after creating it, so the start is where it stands when it starts.
void Player::Start() { m_startPos = GetTransform()->Position(); }

void Player::Update() {
    if (!m_isInitialised) return;
    m_distanceFromStart = glm::distance(m_startPos, GetTransform()->Position());
}
