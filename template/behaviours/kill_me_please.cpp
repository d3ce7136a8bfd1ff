/*
 * Schedules the destruction from one of two hooks; m_onAwake must not change between them.
 */
#include "template/behaviours/kill_me_please.h"

#include "engine/runtime.h"

void KillMePlease::Awake() {
    if (m_onAwake) Engine::Destroy(GetGameObject(), m_killTime);
}

void KillMePlease::Start() {
    if (!m_onAwake) Engine::Destroy(GetGameObject(), m_killTime);
}
