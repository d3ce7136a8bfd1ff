/*
 * Listens for the game's start and toggles one object: off in Awake, on at the event. Nothing here
 * switches it off again, and a missing object is skipped.
 */
#include "game_ui/widgets/transition_blocker.h"

#include "game/events/gameplay_events.h"

void TransitionBlocker::Awake() {
    m_onGameStarted = SVCore::Events::EventSubscription(GameplayEvents::GameStarted, this, &TransitionBlocker::HandleGameStarted);
    if (Engine::GameObject* blocker = m_blockerObject.Get()) blocker->SetActive(false);
}

void TransitionBlocker::HandleGameStarted() {
    if (Engine::GameObject* blocker = m_blockerObject.Get()) blocker->SetActive(true);
}

void TransitionBlocker::OnDestroy() { m_onGameStarted.Reset(); }
