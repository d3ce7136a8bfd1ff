#pragma once
// Analytics: the scene component of the game that starts the outside
// analytics services for the game itself. When created it sets the
// application's target frame rate to 60 and initialises the social-network
// service (whose completion reports an app activation); when started it
// initialises the game-analytics service; when the application resumes it
// reports an app activation to the social-network service once that service
// is initialised. A pause does nothing.

#include "engine/component.h"

namespace SVGameplay {

class Analytics : public Engine::Component {
public:
    static constexpr int TARGET_FRAME_RATE = 60;

    // Registers the component with the engine's component registry (for scenes).
    static void RegisterComponentType();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace SVGameplay
