/*
 * Lets a test drive the engine's frame loop while a request is in flight, and unwraps the body
 * that comes back. SendAndWait sends the request and hands a flag set by its callback to
 * PumpFramesUntil as the condition. EnvelopeCode builds on DecodeEnvelope, and a missing or
 * wrongly typed step on the way gives an empty result.
 */
#include "tests/support/loopback/loopback_client.h"

#include <thread>

#include "backend/http/http_request.h"
#include "backend/model/json.h"

namespace TestSupport {

using SVCore::Utils::JsonValue;

bool PumpFramesUntil(FrameDriver& driver, const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds returns true without
    // stepping a frame.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        driver.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool SendAndWait(FrameDriver& driver, const std::shared_ptr<HTTP::Request>& request,
                 std::chrono::milliseconds timeout) {
    // Held by shared_ptr because the callback may still run after a time-out, when a local of this
    // function would be gone.
    auto done = std::make_shared<bool>(false);
    request->Send([done](HTTP::Request&) { *done = true; });
    return PumpFramesUntil(driver, [done] { return *done; }, timeout);
}

JsonValue DecodeEnvelope(const std::string& body) {
    JsonValue outer = JSON::JsonDecode(body);
    const auto* table = outer.GetTable();
    if (!table) return {};
    const JsonValue* response = table->Find("response");
    if (!response || !response->IsString()) return {};
    // The response member is a text that itself contains JSON, hence the second decode.
    JsonValue inner = JSON::JsonDecode(response->AsString());
    if (!inner.IsTable()) return {};
    return inner;
}

std::optional<int> EnvelopeCode(const std::string& body) {
    JsonValue inner = DecodeEnvelope(body);
    if (!inner.IsTable()) return std::nullopt;
    const JsonValue* status = inner.AsTable().Find("status");
    if (!status || !status->IsTable()) return std::nullopt;
    const JsonValue* code = status->AsTable().Find("code");
    if (!code || !code->IsInt()) return std::nullopt;
    return code->AsInt();
}

}  // namespace TestSupport
