#pragma once
// FakeSplashScreen: the loading overlay of the game scene, up until the first
// stage exists. It shows the localised "LoadingScreen.Loading"; on the first
// stage generated it runs the consent check (which may open the consent
// pop-up) and destroys its own object, so it reacts once.

#include "core/events/event_subscription.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/text.h"

class FakeSplashScreen : public Engine::Component {
public:
    static constexpr const char* LOADING_KEY = "LoadingScreen.Loading";

    // A text of the overlay; a handle, so a destroyed text reads as none.
    void SetLoadingText(Engine::Text* text) { m_loadingText = text; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void HandleLevelGenerated();

    Engine::Ref<Engine::Text> m_loadingText;
    SVCore::Events::EventSubscription m_onLevelGenerated;
    bool m_done = false;
};
