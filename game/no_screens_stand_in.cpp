/*
 * Plays the part of the screens with a bare stack of identifiers: each push, replace or pop ends
 * in StackChanged, which decides which of the two buttons can be pressed. The button handlers
 * check the top of the stack again and then drive the level manager and the gameplay events.
 * Starting a stage and rebuilding a failed one happen only while this object is the installed set
 * of screens.
 */
#include "game/no_screens_stand_in.h"

#include "engine/log.h"
#include "game/events/gameplay_events.h"
#include "game/level/level_manager.h"
#include "settings/facade/stelvo.h"

void NoScreensStandIn::Awake() {
    // Installing comes before the closing StackChanged, which enables the play button only for the
    // installed screens.
    GameScreens::Install(this);
    m_onRestartedGame = SVCore::Events::EventSubscription(GameplayEvents::RestartedGame, this,
                                                          &NoScreensStandIn::HandleRestartedGame);
    if (Engine::Button* play = m_playButton.Get()) m_playListener = play->AddListener([this] { Play(); });
    if (Engine::Button* collect = m_collectButton.Get())
        m_collectListener = collect->AddListener([this] { Collect(); });
    StackChanged();
}

void NoScreensStandIn::OnDestroy() {
    m_onRestartedGame.Reset();
    // The listeners capture `this`, so they must come off any button that outlives this component.
    if (Engine::Button* play = m_playButton.Get()) play->RemoveListener(m_playListener);
    if (Engine::Button* collect = m_collectButton.Get()) collect->RemoveListener(m_collectListener);
}

void NoScreensStandIn::PushScreen(ScreenID screen) {
    m_stack.push_back(screen);
    StackChanged();
}

void NoScreensStandIn::ReplaceScreen(ScreenID screen) {
    // On an empty stack a replace acts as a push.
    if (!m_stack.empty()) m_stack.pop_back();
    m_stack.push_back(screen);
    StackChanged();
}

void NoScreensStandIn::PopScreen() {
    if (!m_stack.empty()) m_stack.pop_back();
    StackChanged();
}

void NoScreensStandIn::StackChanged() {
    // Any change of the stack allows a new collection, so the next LEVEL_COMPLETE can be collected
    // again.
    m_collected = false;
    if (Engine::Button* play = m_playButton.Get()) play->SetInteractable(Installed() && Top() == ScreenID::START_SCREEN);
    if (Engine::Button* collect = m_collectButton.Get()) collect->SetInteractable(Top() == ScreenID::LEVEL_COMPLETE);
}

void NoScreensStandIn::Play() {
    // Play can also be called directly, without the button's interactable state to hold it back,
    // so the conditions are tested again.
    if (!Installed() || Top() != ScreenID::START_SCREEN) return;
    if (LevelManager* levels = LevelManager::Instance()) levels->StartStage();
    Stelvo::RecordNewPlay();
    PopScreen();
}

void NoScreensStandIn::Collect() {
    if (Top() != ScreenID::LEVEL_COMPLETE || m_collected) return;
    // One collection per level-complete screen: a second press would complete the next stage too.
    m_collected = true;
    if (Engine::Button* collect = m_collectButton.Get()) collect->SetInteractable(false);
    GameplayEvents::SendDestroyTreasureItemEvent();
    if (LevelManager* levels = LevelManager::Instance()) levels->StageComplete();
    GameplayEvents::SendLevelCompleteMoveForwardEvent();
}

void NoScreensStandIn::HandleRestartedGame() {
    if (Installed()) StartRoutine(ResetLevelNextFrame());
}

bool NoScreensStandIn::Installed() const { return GameScreens::Get() == this; }

Engine::Routine NoScreensStandIn::ResetLevelNextFrame() {
    // Waiting a frame moves the rebuild out of the event that asked for it. The level manager is
    // looked up only afterwards, since it may have gone in the meantime.
    co_await Engine::NextFrame();
    if (LevelManager* levels = LevelManager::Instance()) levels->ResetLevel();
}
