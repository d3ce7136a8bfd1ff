#include "apps/heist/quit_signals.h"

#include <signal.h>

#include <csignal>

namespace Heist {

namespace {

volatile std::sig_atomic_t s_received = 0;

extern "C" void OnQuitSignal(int signal) { s_received = signal; }

}  // namespace

void QuitSignals::Install() {
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int QuitSignals::Received() { return s_received; }

const char* QuitSignals::Name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace Heist
