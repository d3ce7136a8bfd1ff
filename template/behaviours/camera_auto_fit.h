#pragma once
// CameraAutoFit: when it starts, fits the viewport of the camera on its own
// object to the aspect ratio TARGET_ASPECT (width over height), with bands
// above and below on a narrower screen and left and right on a wider one.
// Set once; a later change of the screen's size is not followed.

#include "engine/component.h"

class CameraAutoFit : public Engine::Component {
public:
    static constexpr float TARGET_ASPECT = 0.56097174f;

protected:
    void Start() override;
};
