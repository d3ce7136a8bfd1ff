/*
 * Places a newly created piece at the loader's cursor and reports its end as a rotated offset,
 * without the root's position.
 */
#include "template/level/chunk.h"

#include "engine/runtime.h"
#include "engine/transform.h"
#include "template/level/scenario_manager.h"

namespace SVGameplayDeprecated {

Engine::Vector3 Chunk::EndPoint() const { return GetTransform()->Rotation() * m_endPoint; }

Engine::Vector3 Chunk::EndPointForward() const { return GetTransform()->Rotation() * m_endPointForward; }

void Chunk::HandleCleanChunks() { Engine::Destroy(GetGameObject()); }

void Chunk::Awake() {
    ScenarioManager* manager = ScenarioManager::Instance();
    if (!manager) return;
    // Rotation and position are set before registering, because EndPoint and EndPointForward
    // depend on the root's rotation.
    Engine::Transform* t = GetTransform();
    t->SetForward(ScenarioManager::NextChunkForward());
    t->SetPosition(ScenarioManager::NextChunkPosition());
    manager->RegisterChunk(this);
}

}  // namespace SVGameplayDeprecated
