/*
 * Freezes game time for the component's lifetime; overlapping stoppers must go newest first,
 * because the later one saves 0.
 */
#include "game/managers/time_stopper.h"

#include "engine/time.h"

void TimeStopper::Awake() {
    m_timeScale = Engine::Time::TimeScale();
    Engine::Time::SetTimeScale(0.0f);
}

void TimeStopper::OnDestroy() { Engine::Time::SetTimeScale(m_timeScale); }
