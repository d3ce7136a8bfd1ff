#pragma once
// The game-analytics service as a stand-in: Initialize starts it, and
// NewProgressionEvent reports a progression (a status, three progression ids
// and an optional score). Each call is recorded for tests and appended to the
// stand-ins' call log (service_call_log.h).
//
// A test may script a failure: after FailCalls(message) every
// NewProgressionEvent throws std::runtime_error(message) (until
// FailCalls("")). The stand-in is class-wide; its reset (device scope)
// forgets the calls and the script. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class GameStatsService {
public:
    enum class ProgressionStatus { Start, Complete, Fail };

    static void Initialize();
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02, const std::string& progression03);
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02, const std::string& progression03,
                                    int32_t score);

    // Test scripting and read-back.
    struct Progression {
        ProgressionStatus status = ProgressionStatus::Start;
        std::string progression01;
        std::string progression02;
        std::string progression03;
        std::optional<int32_t> score;
        bool operator==(const Progression&) const = default;
    };
    static int InitializeCount();
    static std::vector<Progression> Progressions();
    static const char* StatusName(ProgressionStatus status);
    static void FailCalls(std::string message);
    static void Reset();
};

}  // namespace Platform
