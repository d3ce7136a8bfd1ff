#pragma once
// PopUpFadeToBlack: covers a reload. Its template's animation calls
// "AnimEvent_FadedOut" when the screen is fully black (the faded callback
// runs) and "AnimEvent_Finished" at its end (the finished callback runs and
// the pop-up's object is destroyed at once: no outro, no closed callback).
// The back button leaves it open: its callbacks rebuild a stage or grant a
// paid taser, and must not be skipped.

#include <functional>

#include "core/ui/popups/pop_up_base.h"
#include "engine/animation/animator.h"

class PopUpFadeToBlack : public SVUserInterface::PopUpBase, public Engine::IAnimationEventReceiver {
public:
    using Callback = std::function<void()>;
    static constexpr const char* RESOURCE_PATH = "Prefabs/PopUps/PopUpFadeToBlack";
    static constexpr const char* EVENT_FADED_OUT = "AnimEvent_FadedOut";
    static constexpr const char* EVENT_FINISHED = "AnimEvent_Finished";

    // Either may be empty.
    void Config(Callback faded, Callback finished);
    void AnimEvent_FadedOut();
    void AnimEvent_Finished();
    bool AllowHardBackButtonPress() const override { return false; }
    void OnAnimationEvent(const Engine::AnimationEvent& event) override;

private:
    Callback m_fadedCallback;
    Callback m_finishedCallback;
};
