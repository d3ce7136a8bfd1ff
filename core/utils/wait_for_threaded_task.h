#pragma once
// A routine wait that runs an action on a worker thread of its own and lets
// the routine go on in the first frame after the action has returned:
//
//   auto decode = [job] { job->result = Decode(job->text); };  // job: shared_ptr
//   co_await SVCore::Utils::WaitForThreadedTask(decode);
//
// The worker shares ownership of the action and of the flag, so a routine
// stopped mid-wait never leaves the thread using freed memory; the action
// itself must own (share) whatever it touches. The flag is cleared even when
// the action throws; the error is logged and readable through Error().
// Pass a named action (or one that captures only pointers): g++ 12 destroys
// closure temporaries inside a co_await expression twice.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/routine.h"

namespace SVCore::Utils {

class WaitForThreadedTask : public Engine::CustomYieldInstruction {
public:
    template <class F>
        requires(std::is_lvalue_reference_v<F &&> || std::is_trivially_destructible_v<std::remove_cvref_t<F>> ||
                 std::is_same_v<std::remove_cvref_t<F>, std::function<void()>>)
    explicit WaitForThreadedTask(F&& task) : WaitForThreadedTask(StartTag{}, std::function<void()>(std::forward<F>(task))) {}

    // True until the action has returned (or thrown).
    bool isRunning() const { return m_state->isRunning.load(std::memory_order_acquire); }
    bool KeepWaiting() override { return isRunning(); }
    // The action's error, once it has ended with one.
    std::optional<std::string> Error() const;

private:
    struct State {
        std::atomic<bool> isRunning{true};
        std::function<void()> task;
        bool failed = false;
        std::string error;
    };
    struct StartTag {};
    WaitForThreadedTask(StartTag, std::function<void()> task);

    std::shared_ptr<State> m_state;
};

}  // namespace SVCore::Utils
