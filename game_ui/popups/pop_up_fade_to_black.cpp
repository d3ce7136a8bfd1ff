/*
 * Runs two callbacks on named animation events and ignores other event names.
 */
#include "game_ui/popups/pop_up_fade_to_black.h"

#include "engine/game_object.h"
#include "engine/runtime.h"

void PopUpFadeToBlack::Config(Callback faded, Callback finished) {
    m_fadedCallback = std::move(faded);
    m_finishedCallback = std::move(finished);
}

// The callback stays set, so a repeated event runs it again.
void PopUpFadeToBlack::AnimEvent_FadedOut() {
    if (m_fadedCallback) m_fadedCallback();
}

void PopUpFadeToBlack::AnimEvent_Finished() {
    // Taken first: the callback may show another pop-up or end this one's scene.
    Callback finished = std::move(m_finishedCallback);
    // A moved-from std::function may still hold something, so it is emptied explicitly; a repeated
    // event then finds no callback.
    m_finishedCallback = nullptr;
    if (finished) finished();
    Engine::Destroy(GetGameObject());
}

void PopUpFadeToBlack::OnAnimationEvent(const Engine::AnimationEvent& event) {
    if (event.function == EVENT_FADED_OUT) AnimEvent_FadedOut();
    else if (event.function == EVENT_FINISHED) AnimEvent_Finished();
}
