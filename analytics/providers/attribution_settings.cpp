#include "analytics/providers/attribution_settings.h"

#include "core/json/json_serializer.h"
#include "engine/resources.h"

namespace SVAnalytics {

bool AttributionSettings::IsWellFormedApiKey(std::string_view key) {
    if (key.size() != API_KEY_LENGTH) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::optional<std::string> AttributionSettings::LoadApiKey(std::string_view resourcePath) {
    // Read with the system's own codec, which reports nothing of the text it
    // could not read, so no log line ever shows the asset's content.
    std::optional<std::string> key;
    if (const std::optional<std::string> text = Engine::Resources::LoadText(resourcePath)) {
        const SVCore::Utils::JsonValue document = SVCore::Utils::JsonSerializer::JsonDecode(*text);
        if (const SVCore::Utils::JsonTable* table = document.GetTable())
            if (const SVCore::Utils::JsonValue* value = table->Find("apiKey"))
                if (const SVCore::Utils::JsonString* text = value->GetString()) key = std::string(*text);
    }
    return key;
}

}  // namespace SVAnalytics
