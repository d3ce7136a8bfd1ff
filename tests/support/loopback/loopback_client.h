#pragma once
// Helpers for client tests that talk to the loopback back end: run engine
// frames until an HTTP request completed, and read the answer envelope.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json/json_value.h"
#include "tests/support/frame_driver.h"

namespace HTTP {
class Request;
}

namespace TestSupport {

// Steps frames (pausing 1 ms of real time between them) until the condition
// holds; false on time-out.
bool PumpFramesUntil(FrameDriver& driver, const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Sends the request and steps frames until its completion callback ran; false on time-out.
bool SendAndWait(FrameDriver& driver, const std::shared_ptr<HTTP::Request>& request,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The answer document inside an envelope body {"response": "<JSON text>"}; none
// when the body is not such an envelope.
SVCore::Utils::JsonValue DecodeEnvelope(const std::string& body);
// The "code" of the answer document's status, or none.
std::optional<int> EnvelopeCode(const std::string& body);

}  // namespace TestSupport
