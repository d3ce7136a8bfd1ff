/*
 * Freezes game time while an assert is up and reports the pressed button to its owner through
 * callbacks.
 */
#include "core/debugging/assert_dialog.h"

#include "engine/time.h"

namespace SVCore::Debugging {

void AssertDialog::Initialise(ErrorContainer errorContainer, std::function<void()> closedCallback,
                              std::function<void(const std::string&)> ignoreCallback) {
    m_errorContainer = std::move(errorContainer);
    m_closedCallback = std::move(closedCallback);
    m_ignoreCallback = std::move(ignoreCallback);
    m_previousTimeScale = Engine::Time::TimeScale();
    Engine::Time::SetTimeScale(0.0f);
}

void AssertDialog::PressIgnore() {
    // Restored before the callback, which may open the next assert at once; Initialise would
    // otherwise save 0 as the scale to return to.
    Engine::Time::SetTimeScale(m_previousTimeScale);
    // Calls a copy, because the callback can re-enter Initialise and replace the member while it
    // runs.
    if (auto callback = m_ignoreCallback) callback(m_errorContainer.encrypt);
}

void AssertDialog::PressClose() {
    Engine::Time::SetTimeScale(m_previousTimeScale);
    if (auto callback = m_closedCallback) callback();
}

}  // namespace SVCore::Debugging
