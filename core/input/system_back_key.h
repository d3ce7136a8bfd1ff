#pragma once
// Turns the engine's back key into the core's CoreEvents::SystemBackPressed,
// which every open pop-up listens to. The bootstrap keeps one on its own
// object for the whole run, so the key works with or without the input
// controller; the controller raises through the same RaiseIfPressed, and a
// press is raised once whoever asks first in its frame.

#include <cstdint>

#include "engine/component.h"

namespace SVCore::Input {

class SystemBackKey : public Engine::Component {
public:
    // Early in the frame phase, with the input controller, so that pop-ups
    // close before the game's frame callbacks see them.
    static constexpr int EXECUTION_ORDER = -5000;
    int ExecutionOrder() const override { return EXECUTION_ORDER; }

    // Raises the event when the engine sampled a back-key press this frame
    // and nobody raised it yet in this frame.
    static void RaiseIfPressed();
    // Forgets the frame of the last raise (engine reset).
    static void ResetStatics();

protected:
    void Update() override;

private:
    // Frame count of the last raise; -1 before any.
    static int64_t s_raisedFrame;
};

}  // namespace SVCore::Input
