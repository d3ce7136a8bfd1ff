#pragma once
// TransitionBlocker: a touch blocker of the start screen, off until the stage
// starts (GameStarted) and then on for as long as its screen lasts.

#include "core/events/event_subscription.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

class TransitionBlocker : public Engine::Component {
public:
    // An object of the same template; a handle, so a destroyed one reads as none.
    void SetBlockerObject(Engine::GameObject* blocker) { m_blockerObject = blocker; }
    Engine::GameObject* BlockerObject() const { return m_blockerObject.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void HandleGameStarted();

    Engine::Ref<Engine::GameObject> m_blockerObject;
    SVCore::Events::EventSubscription m_onGameStarted;
};
