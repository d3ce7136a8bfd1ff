/*
 * Waits for the first generated level, then removes the overlay it sits on. The subscription is
 * made in Awake and released by whichever comes first, the event or the destruction.
 */
#include "game_ui/widgets/fake_splash_screen.h"

#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "game/events/gameplay_events.h"
#include "settings/facade/stelvo.h"

void FakeSplashScreen::Awake() {
    m_onLevelGenerated =
        SVCore::Events::EventSubscription(GameplayEvents::LevelGeneratedEvent, this, &FakeSplashScreen::HandleLevelGenerated);
}

void FakeSplashScreen::Start() {
    if (Engine::Text* text = m_loadingText.Get()) text->SetText(Stelvo::GetLocalisedText(LOADING_KEY));
}

void FakeSplashScreen::HandleLevelGenerated() {
    // Its object goes at the end of the frame; a second stage before then changes nothing.
    if (m_done) return;
    // Set before the consent check and the destruction, so that an event raised during either
    // finds the work already done.
    m_done = true;
    m_onLevelGenerated.Reset();
    if (auto* gdpr = SVCore::Kestrun::GDPR()) gdpr->CheckGPDR();
    Engine::Destroy(GetGameObject());
}

void FakeSplashScreen::OnDestroy() { m_onLevelGenerated.Reset(); }
