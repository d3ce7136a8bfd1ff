#pragma once
// The social-network service as a stand-in: Init starts it and calls its
// completion once the service is initialised; ActivateApp reports an app
// activation; LogAppEvent logs an app event (name, optional value to sum,
// optional parameter table). Each call is recorded for tests and appended to
// the stand-ins' call log (service_call_log.h).
//
// Scripting: by default Init completes at once, inside the call. A test may
// hold completions back (HoldInit(true)) and release them later
// (CompleteInit), as the real service answers some time after start. After
// FailCalls(message) every LogAppEvent throws std::runtime_error(message)
// (until FailCalls("")). The stand-in is class-wide; its reset (device
// scope) forgets the calls, the script and completions still held. A held
// completion is the caller's callable: it must not refer to an object that
// may be gone when it runs. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

class SocialService {
public:
    using InitComplete = std::function<void()>;
    // A parameter value as the service takes it.
    using Value = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;
    using Parameters = std::vector<std::pair<std::string, Value>>;

    static void Init(InitComplete onInitComplete);
    static bool IsInitialized();
    static void ActivateApp();
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum = std::nullopt,
                            const Parameters* parameters = nullptr);

    // Test scripting and read-back.
    struct AppEvent {
        std::string name;
        std::optional<float> valueToSum;
        std::optional<Parameters> parameters;
        bool operator==(const AppEvent&) const = default;
    };
    static void HoldInit(bool hold);
    // Initialises the service and runs every held completion in order; answers how many ran.
    static int CompleteInit();
    static int InitCount();
    static int ActivateAppCount();
    static std::vector<AppEvent> AppEvents();
    static void FailCalls(std::string message);
    static void Reset();
};

}  // namespace Platform
