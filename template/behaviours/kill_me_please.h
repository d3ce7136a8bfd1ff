#pragma once
// KillMePlease: destroys its own object m_killTime seconds (scaled time) after
// it is created, or, with m_onAwake cleared, after it starts.

#include "engine/component.h"

class KillMePlease : public Engine::Component {
public:
    void SetOnAwake(bool value) { m_onAwake = value; }
    void SetKillTime(float seconds) { m_killTime = seconds; }
    bool OnAwake() const { return m_onAwake; }
    float KillTime() const { return m_killTime; }

protected:
    void Awake() override;
    void Start() override;

private:
    bool m_onAwake = true;
    float m_killTime = 0.0f;
};
