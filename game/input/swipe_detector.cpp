/*
 * Measures each pointer gesture from press to release and calls the listeners of the swipe it
 * forms. Update stores the position and scaled time of the press, and on release passes the
 * differences to Classify, which keeps no state of its own. A result of -1 ends the update without
 * a call.
 */
#include "game/input/swipe_detector.h"

#include <cmath>

#include "engine/input.h"
#include "engine/time.h"

namespace {

// Both vectors must have unit length. The clamp keeps rounding such as 1.0000001 from making acos
// return NaN.
float AngleBetween(const Engine::Vector2& a, const Engine::Vector2& b) {
    const float cosine = glm::clamp(glm::dot(a, b), -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

}  // namespace

void SwipeDetector::AddListener(Swipe swipe, Listener listener) {
    switch (swipe) {
        case Swipe::Up: m_onSwipeUp.push_back(std::move(listener)); break;
        case Swipe::Down: m_onSwipeDown.push_back(std::move(listener)); break;
        case Swipe::Left: m_onSwipeLeft.push_back(std::move(listener)); break;
        case Swipe::Right: m_onSwipeRight.push_back(std::move(listener)); break;
    }
}

int SwipeDetector::Classify(const Engine::Vector2& s, double seconds) const {
    const float length = glm::length(s);
    // A release in the frame of the press has no speed to measure.
    if (!(seconds > 0.0)) return -1;
    // With the defaults, 200 pixels in 0.1 s (2000 a second) pass, but in 0.2 s (1000 a second)
    // they fail.
    if (!(length / seconds > m_minSpeed) || !(length > m_minDist)) return -1;
    const Engine::Vector2 direction = s / length;
    const float a = AngleBetween(direction, Engine::Vector2(-1.0f, 0.0f));
    if (a < m_maxAngleDiff) return static_cast<int>(Swipe::Left);
    // The angle to the left also serves the right: direction (0.8, 0.6) lies about 143 degrees
    // from left, so 37 from right, within the default 45.
    if (180.0f - a < m_maxAngleDiff) return static_cast<int>(Swipe::Right);
    const float b = AngleBetween(direction, Engine::Vector2(0.0f, 1.0f));
    if (b < m_maxAngleDiff) return static_cast<int>(Swipe::Up);
    if (180.0f - b < m_maxAngleDiff) return static_cast<int>(Swipe::Down);
    return -1;
}

void SwipeDetector::Update() {
    if (Engine::Input::GetPointerDown()) {
        m_startPos = Engine::Input::PointerPosition();
        m_mouseDownTime = Engine::Time::ScaledTime();
    }
    if (!Engine::Input::GetPointerUp()) return;
    const int swipe = Classify(Engine::Input::PointerPosition() - m_startPos, Engine::Time::ScaledTime() - m_mouseDownTime);
    const std::vector<Listener>* listeners = nullptr;
    switch (swipe) {
        case static_cast<int>(Swipe::Up): listeners = &m_onSwipeUp; break;
        case static_cast<int>(Swipe::Down): listeners = &m_onSwipeDown; break;
        case static_cast<int>(Swipe::Left): listeners = &m_onSwipeLeft; break;
        case static_cast<int>(Swipe::Right): listeners = &m_onSwipeRight; break;
        default: return;
    }
    // The list is walked in place, so a listener must not add another one for the same swipe.
    for (const Listener& listener : *listeners)
        if (listener) listener();
}
