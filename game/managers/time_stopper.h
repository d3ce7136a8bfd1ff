#pragma once
// TimeStopper: stops game time while it exists. When created it saves the
// engine's time scale and sets it to 0; when destroyed it sets back the scale
// it saved (whatever was set in between).

#include "engine/component.h"

class TimeStopper : public Engine::Component {
public:
    float SavedTimeScale() const { return m_timeScale; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float m_timeScale = 1.0f;
};
