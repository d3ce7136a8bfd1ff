#pragma once
// The on-screen assert dialog, kept headless: it holds the message it shows
// and its two buttons. Showing freezes the game (time scale 0); either button
// restores the time scale it found. "IGNORE" hands the message's digest to the
// ignore callback, "CLOSE" calls the closed callback.

#include <functional>
#include <string>

#include "engine/component.h"

namespace SVCore::Debugging {

struct ErrorContainer {
    std::string message;
    std::string encrypt;  // MD5 digest text of the message
};

class AssertDialog : public Engine::Component {
public:
    static constexpr const char* TITLE = "ASSERT";
    static constexpr const char* IGNORE_BUTTON = "IGNORE";
    static constexpr const char* CLOSE_BUTTON = "CLOSE";

    void Initialise(ErrorContainer errorContainer, std::function<void()> closedCallback,
                    std::function<void(const std::string&)> ignoreCallback);
    const ErrorContainer& Error() const { return m_errorContainer; }
    void PressIgnore();
    void PressClose();

private:
    ErrorContainer m_errorContainer;
    float m_previousTimeScale = 1.0f;
    std::function<void()> m_closedCallback;
    std::function<void(const std::string&)> m_ignoreCallback;
};

}  // namespace SVCore::Debugging
