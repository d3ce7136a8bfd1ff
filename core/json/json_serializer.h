#pragma once
// The core JSON codec: save buckets, localisation files, unsent analytics.
// A number with "." reads as a 32-bit float; integers read as 32-bit or 64-bit
// by their length (up to 9 characters 32-bit; 10 or 11 characters 64-bit unless
// the value fits 32 bits; longer 64-bit). An exponent without "." fails.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json/json_codec.h"
#include "core/json/json_value.h"

namespace SVCore::Utils {

class JsonSerializer : public JsonTokens {
public:
    // The first JSON value of the text; none when it is malformed (a malformed
    // number at the top level answers 0 of its type).
    static JsonValue JsonDecode(std::string_view json);
    // The same, with the success flag.
    static JsonDecodeResult TryJsonDecode(std::string_view json);
    // Bytes read as ASCII: every byte above 7F stands for '?'.
    static JsonValue JsonDecode(std::span<const uint8_t> bytes);

    // Compact form by default; nullopt when the tree holds a value that
    // cannot be written.
    static std::optional<std::string> JsonEncode(const JsonValue& json, bool isPretty = false);

    static const JsonReadRules& ReadRules();
};

}  // namespace SVCore::Utils
