/*
 * Keeps a record of what was asked and hands control straight back, with no network behind it.
 * Init either completes inside the call or, while holdInit is set, parks its callable until
 * CompleteInit runs it. The functions share one static State, which Reset replaces as a whole.
 */
#include "platform/services/social_service.h"

#include <stdexcept>

#include "platform/reset_hooks.h"
#include "platform/services/service_call_log.h"

namespace Platform {

namespace {

constexpr const char* SERVICE = "social";

struct State {
    bool initialized = false;
    bool holdInit = false;
    std::vector<SocialService::InitComplete> held;
    int initCount = 0;
    int activateAppCount = 0;
    std::vector<SocialService::AppEvent> appEvents;
    std::string failure;
};

State& S() {
    static State s_state;
    return s_state;
}

[[maybe_unused]] const bool s_resetRegistered = ResetHooks::Add(ResetHooks::Scope::Device, &SocialService::Reset);

}  // namespace

void SocialService::Init(InitComplete onInitComplete) {
    ++S().initCount;
    ServiceCallLog::Append(SERVICE, "Init");
    // A held Init is already counted, but IsInitialized stays as it was until CompleteInit.
    if (S().holdInit) {
        S().held.push_back(std::move(onInitComplete));
        return;
    }
    S().initialized = true;
    if (onInitComplete) onInitComplete();
}

bool SocialService::IsInitialized() { return S().initialized; }

void SocialService::ActivateApp() {
    ++S().activateAppCount;
    ServiceCallLog::Append(SERVICE, "ActivateApp");
}

void SocialService::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                const Parameters* parameters) {
    // Thrown before anything is stored or logged, so a failed event leaves no trace in AppEvents
    // or the log.
    if (!S().failure.empty()) throw std::runtime_error(S().failure);
    AppEvent event{name, valueToSum, std::nullopt};
    std::string line = "LogAppEvent " + name;
    if (parameters) {
        event.parameters = *parameters;
        line += " with " + std::to_string(parameters->size()) + " parameter(s)";
    }
    S().appEvents.push_back(std::move(event));
    ServiceCallLog::Append(SERVICE, line);
}

void SocialService::HoldInit(bool hold) { S().holdInit = hold; }

int SocialService::CompleteInit() {
    S().initialized = true;
    // Moved to a local list first, since a completion may call Init again and append to S().held;
    // such a late one waits for the next CompleteInit. Holding is not switched off here.
    std::vector<InitComplete> held = std::move(S().held);
    S().held.clear();
    for (auto& complete : held)
        if (complete) complete();
    return static_cast<int>(held.size());
}

int SocialService::InitCount() { return S().initCount; }

int SocialService::ActivateAppCount() { return S().activateAppCount; }

std::vector<SocialService::AppEvent> SocialService::AppEvents() { return S().appEvents; }

void SocialService::FailCalls(std::string message) { S().failure = std::move(message); }

void SocialService::Reset() { S() = State{}; }

}  // namespace Platform
