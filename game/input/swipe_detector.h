#pragma once
// SwipeDetector: swipe gestures of the engine's pointer, for the reusable
// game layer (the game does not use it). A release after a movement longer
// than m_minDist pixels and faster than m_minSpeed pixels a second raises the
// list of the axis within m_maxAngleDiff degrees of it: left and right first,
// then up and down.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class SwipeDetector : public Engine::Component {
public:
    using Listener = std::function<void()>;
    enum class Swipe { Up, Down, Left, Right };

    void AddListener(Swipe swipe, Listener listener);
    void Configure(float maxAngleDiff, float minDist, float minSpeed) {
        m_maxAngleDiff = maxAngleDiff;
        m_minDist = minDist;
        m_minSpeed = minSpeed;
    }
    // The swipe a movement of `s` pixels over `seconds` makes, or none (-1).
    int Classify(const Engine::Vector2& s, double seconds) const;

protected:
    void Update() override;

private:
    float m_maxAngleDiff = 45.0f;
    float m_minDist = 60.0f;
    float m_minSpeed = 1500.0f;
    std::vector<Listener> m_onSwipeUp;
    std::vector<Listener> m_onSwipeDown;
    std::vector<Listener> m_onSwipeLeft;
    std::vector<Listener> m_onSwipeRight;
    Engine::Vector2 m_startPos{0.0f};
    double m_mouseDownTime = 0.0;
};
