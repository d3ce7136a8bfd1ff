#pragma once
// heist --script: reads the play script before anything starts, then plays
// it on engine time at a fixed 60 frames a second. The engine's real clock
// and the platform's wall clock advance with the frames (the run never waits
// on the wall clock), so a run repeats. It prints each command, gameplay
// event and screen change with its frame, and at the end the saved progress
// and the burglar's distance from the stage start.

#include <optional>
#include <string>

#include "game/script/play_script.h"

namespace Heist {

struct LoadedScript {
    std::optional<PlayScript> script;
    // "script FILE:LINE: reason" (or "script FILE: reason") when it cannot be played.
    std::string error;
};

LoadedScript LoadScript(const std::string& path);

class ScriptClock {
public:
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;
    // Puts the frame-driven clocks in as the engine's real clock and the platform's wall clock.
    void Install();
    void Advance() { m_seconds += FRAME_SECONDS; }
    double Seconds() const { return m_seconds; }

private:
    double m_seconds = 0.0;
    long long m_startMillis = 0;
};

}  // namespace Heist
