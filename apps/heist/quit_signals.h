#pragma once
// SIGINT and SIGTERM as the platform's quit: the handler only records which
// signal came (async-signal-safe), and the main loop ends the run at its next
// frame, with the usual pause and quit fan-outs, flush and report. The
// handlers reset themselves, so a second signal ends the process at once
// should the orderly quit hang.

namespace Heist {

class QuitSignals {
public:
    // Installs the handlers for SIGINT and SIGTERM.
    static void Install();
    // The signal received since Install, or 0.
    static int Received();
    // The exit status for a run ended by `signal`: 128 + its number (130, 143).
    static int ExitStatus(int signal) { return 128 + signal; }
    // "SIGINT", "SIGTERM" or "a signal".
    static const char* Name(int signal);
};

}  // namespace Heist
