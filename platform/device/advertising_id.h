#pragma once
// The platform's advertising identifier, a settings-driven stand-in: a request
// is answered with the scripted identifier, tracking flag and error text. By
// default the answer comes at once, inside the request; a test may hold the
// answers back (SetDeferred) and deliver them later (AnswerPending), as the
// real service does. The stand-in is class-wide; its reset (device scope)
// forgets the script and drops answers still held.
// Main thread only.

#include <functional>
#include <string>

namespace Platform {

class AdvertisingId {
public:
    using Callback = std::function<void(const std::string& advertisingId, bool trackingEnabled,
                                        const std::string& error)>;

    static void RequestAdvertisingIdentifierAsync(Callback callback);

    // Test scripting and read-back.
    static void SetAnswer(std::string advertisingId, bool trackingEnabled, std::string error = "");
    static void SetDeferred(bool deferred);
    // Answers every held request in order; returns how many there were.
    static int AnswerPending();
    static int RequestCount();
    static void Reset();
};

}  // namespace Platform
