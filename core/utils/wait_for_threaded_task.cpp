/*
 * Runs an action on a detached thread and reports its end through a State that the thread and the
 * waiting object share. The failure fields are written first and isRunning is cleared last, while
 * the waiting side polls that flag.
 */
#include "core/utils/wait_for_threaded_task.h"

#include <exception>
#include <system_error>
#include <thread>

#include "engine/log.h"

namespace SVCore::Utils {

WaitForThreadedTask::WaitForThreadedTask(StartTag, std::function<void()> task) : m_state(std::make_shared<State>()) {
    m_state->task = std::move(task);
    std::shared_ptr<State> state = m_state;
    auto work = [state] {
        try {
            if (state->task) state->task();
        } catch (const std::exception& e) {
            state->failed = true;
            state->error = e.what();
        } catch (...) {
            state->failed = true;
            state->error = "unknown error";
        }
        // The action (and what it captured) goes on this thread, before the flag clears.
        state->task = nullptr;
        if (state->failed) Engine::Log::Error("Threaded task failed: " + state->error);
        // Must stay the last write: the release store pairs with the acquire load in isRunning(),
        // so a reader that sees false also sees failed and error.
        state->isRunning.store(false, std::memory_order_release);
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error& e) {
        // Without a thread nobody else would clear the flag, so the constructor ends the wait
        // itself.
        m_state->task = nullptr;
        m_state->failed = true;
        m_state->error = std::string("could not start a thread: ") + e.what();
        Engine::Log::Error("Threaded task failed: " + m_state->error);
        m_state->isRunning.store(false, std::memory_order_release);
    }
}

std::optional<std::string> WaitForThreadedTask::Error() const {
    if (isRunning() || !m_state->failed) return std::nullopt;
    return m_state->error;
}

}  // namespace SVCore::Utils
