/*
 * Answers identifier requests from one scripted state that every call shares. A request is
 * answered inside the call, or queued while deferral is on until AnswerPending drains the queue.
 * Queued callbacks get the script as it stands at delivery, not as it stood when they asked.
 */
#include "platform/device/advertising_id.h"

#include <utility>
#include <vector>

#include "platform/reset_hooks.h"

namespace Platform {

namespace {

struct State {
    std::string advertisingId;
    bool trackingEnabled = false;
    std::string error;
    bool deferred = false;
    int requests = 0;
    std::vector<AdvertisingId::Callback> pending;
};

State& Current() {
    static State s_state;
    return s_state;
}

[[maybe_unused]] const bool s_resetRegistered = ResetHooks::Add(ResetHooks::Scope::Device, &AdvertisingId::Reset);

}  // namespace

void AdvertisingId::RequestAdvertisingIdentifierAsync(Callback callback) {
    State& s = Current();
    ++s.requests;
    // A request without a callback still counts in RequestCount, but has nothing to answer or
    // hold.
    if (!callback) return;
    if (s.deferred) {
        s.pending.push_back(std::move(callback));
        return;
    }
    callback(s.advertisingId, s.trackingEnabled, s.error);
}

void AdvertisingId::SetAnswer(std::string advertisingId, bool trackingEnabled, std::string error) {
    State& s = Current();
    s.advertisingId = std::move(advertisingId);
    s.trackingEnabled = trackingEnabled;
    s.error = std::move(error);
}

void AdvertisingId::SetDeferred(bool deferred) { Current().deferred = deferred; }

int AdvertisingId::AnswerPending() {
    State& s = Current();
    // The queue is emptied before any callback runs, so a request made from inside a callback
    // while deferred joins the new queue and waits for the next AnswerPending.
    std::vector<Callback> pending = std::move(s.pending);
    s.pending.clear();
    // Copies: a callback may change the script or request again.
    const std::string id = s.advertisingId;
    const bool tracking = s.trackingEnabled;
    const std::string error = s.error;
    for (auto& callback : pending) callback(id, tracking, error);
    return static_cast<int>(pending.size());
}

int AdvertisingId::RequestCount() { return Current().requests; }

void AdvertisingId::Reset() { Current() = State{}; }

}  // namespace Platform
