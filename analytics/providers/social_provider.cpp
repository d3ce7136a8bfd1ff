/*
 * Forwards ad events and named events to the social service, dropping them while the service is
 * not initialised. A parameter table is first converted value by value into the service's own
 * form; if that fails, the event still goes out by name. The constructor starts the service, and a
 * static completion function reports the activation.
 */
#include "analytics/providers/social_provider.h"

#include <optional>
#include <stdexcept>

#include "platform/services/social_service.h"

namespace SVAnalytics {

namespace {

using Platform::SocialService;
using SVCore::Utils::JsonValue;

// The value as the service takes it; throws for a value it cannot carry.
SocialService::Value ServiceValue(const JsonValue& value) {
    switch (value.GetKind()) {
        // A null value stays in the table as an empty value, so its key still reaches the service.
        case JsonValue::Kind::None: return std::monostate{};
        case JsonValue::Kind::Bool: return value.AsBool();
        case JsonValue::Kind::Int: return value.AsInt();
        case JsonValue::Kind::Long: return value.AsLong();
        case JsonValue::Kind::Float: return value.AsFloat();
        case JsonValue::Kind::Double: return value.AsDouble();
        case JsonValue::Kind::String: return std::string(value.AsString());
        default: throw std::invalid_argument("a list or table value cannot go to the social service");
    }
}

// All or nothing: one value that cannot be carried discards the whole converted table. For
// example, {"level": 3, "items": [1, 2]} gives none, and "level" is not sent either. Only the
// conversion's own exception is caught here.
std::optional<SocialService::Parameters> ServiceParameters(const Provider::Parameters& parameters) {
    try {
        SocialService::Parameters out;
        out.reserve(parameters.Size());
        for (const auto& [key, value] : parameters) out.emplace_back(std::string(key), ServiceValue(value));
        return out;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace

// The completion is a static function and uses no provider object, so it does not depend on this
// one still existing when it runs.
SocialProvider::SocialProvider() : Provider(PROVIDER_NAME) { SocialService::Init(&SocialProvider::ActivateWhenInitialized); }

void SocialProvider::ActivateWhenInitialized() {
    if (SocialService::IsInitialized()) SocialService::ActivateApp();
}

void SocialProvider::LogAdEventInternal(const std::string& eventName) {
    if (!SocialService::IsInitialized()) return;
    SocialService::LogAppEvent(eventName);
}

void SocialProvider::LogEventInternal(const std::string& eventName, const Parameters* parameters) {
    // There is no queue: an event that arrives too early is not sent later.
    if (!SocialService::IsInitialized()) return;
    if (!parameters) {
        SocialService::LogAppEvent(eventName);
        return;
    }
    // The converted table is a local that the service is handed by pointer, so it has to live
    // until LogAppEvent returns.
    const std::optional<SocialService::Parameters> table = ServiceParameters(*parameters);
    if (table)
        SocialService::LogAppEvent(eventName, std::nullopt, &*table);
    else
        SocialService::LogAppEvent(eventName);
}

}  // namespace SVAnalytics
