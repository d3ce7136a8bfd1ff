#include "apps/heist/quit_signals.h"

#include <signal.h>

#include <atomic>

namespace Heist {

namespace {

// Atomic, not only volatile: the signal may be handled on any thread (the HTTP
// worker's, say) while the main thread reads it. Lock-free, so safe in a handler.
std::atomic<int> s_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int signal) { s_received.store(signal, std::memory_order_relaxed); }

}  // namespace

void QuitSignals::Install() {
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int QuitSignals::Received() { return s_received.load(std::memory_order_relaxed); }

const char* QuitSignals::Name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace Heist
