/*
 * Loads a play script from disk and supplies the clock a scripted run uses. LoadScript returns
 * either a script or an error text, and ScriptClock::Install makes engine and platform time follow
 * the seconds that Advance adds up.
 */
#include "apps/heist/script_run.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/runtime.h"
#include "platform/clock.h"

namespace Heist {

namespace {
// A script is a short text; a larger file is refused rather than read.
constexpr std::streamoff MAX_SCRIPT_BYTES = 1 << 20;
}  // namespace

LoadedScript LoadScript(const std::string& path) {
    LoadedScript loaded;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        loaded.error = "script " + path + ": cannot be read";
        return loaded;
    }
    // The size is taken by seeking to the end, so a file over the limit is refused before its text
    // is in memory.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_SCRIPT_BYTES) {
        loaded.error = "script " + path + ": larger than 1 MiB";
        return loaded;
    }
    // Back to the start, or the copy below would begin at the end and read nothing.
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    ScriptReadResult read = PlayScriptReader::Read(text.str());
    if (!read.script) {
        loaded.error = "script " + path + ":" + std::to_string(read.error.lineNumber) + ": " + read.error.reason;
        return loaded;
    }
    loaded.script = std::move(read.script);
    return loaded;
}

void ScriptClock::Install() {
    // Must be read before the source is replaced, as the new source adds to this value. Both
    // lambdas hold `this`, so the clock must outlive their use. After 90 frames, 1.5 s, the
    // platform clock shows the start plus 1500 ms.
    m_startMillis = Platform::Clock::NowMillis();
    Engine::Runtime::Instance().SetRealtimeClock([this] { return m_seconds; });
    Platform::Clock::SetNowSource([this] { return m_startMillis + std::llround(m_seconds * 1000.0); });
}

}  // namespace Heist
