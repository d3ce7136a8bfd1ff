#pragma once
// The install-attribution service's API key, a configuration value of the
// deployment: read from the packaged configuration asset
// "Configs/AttributionSettings" (a JSON object with the text "apiKey"),
// which a deployment replaces with its own. A key is 32 capital letters and
// digits. The key is a secret: it is never logged, and no error names it.

#include <optional>
#include <string>
#include <string_view>

namespace SVAnalytics {

class AttributionSettings {
public:
    static constexpr const char* RESOURCE_PATH = "Configs/AttributionSettings";
    static constexpr std::size_t API_KEY_LENGTH = 32;

    // The "apiKey" text of the packaged asset at `resourcePath` as it stands
    // (not yet checked), or none when the asset is missing, is not a JSON
    // object or has no such text. Logs nothing: the caller reports a missing
    // or malformed key once.
    static std::optional<std::string> LoadApiKey(std::string_view resourcePath = RESOURCE_PATH);
    // 32 characters, each a capital letter A-Z or a digit.
    static bool IsWellFormedApiKey(std::string_view key);
};

}  // namespace SVAnalytics
