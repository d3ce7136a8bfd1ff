#pragma once
// UICameraController: enables the camera on its own object when it starts.

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/game_object.h"

class UICameraController : public Engine::Component {
protected:
    void Start() override {
        if (Engine::Camera* camera = GetGameObject()->GetComponent<Engine::Camera>()) camera->SetEnabled(true);
    }
};
