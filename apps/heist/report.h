#pragma once
// The report heist prints when a run ends: what ran, where its data lives,
// which back end it used and what it asked there, the modules in start-up
// order, the player, the settings' source, the counters, the consent verdict, the audio and the
// steps of each pause, resume and quit fan-out, the dynamic difficulty level
// and the stage earnings. Read after the quit fan-out
// and before the engine is torn down.

#include <cstddef>
#include <cstdint>

namespace Heist {

class RequestLog;

struct RunFacts {
    int64_t frames = 0;
    bool offline = false;
    // The signal that ended the run, or 0.
    int signal = 0;
    std::size_t notificationsWhilePaused = 0;
};

// `requests` also takes the items still waiting in the queue.
void PrintReport(const RunFacts& run, RequestLog& requests);

}  // namespace Heist
