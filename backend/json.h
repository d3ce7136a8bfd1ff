#pragma once
// The back-end JSON codec: request bodies, signed request data, queue keys,
// answers and the cache's JSON forms. Same number rule as the core codec,
// except that a number with a lower-case "e" also reads as a float ("1e3" is
// 1000, "1E3" fails). Any failure answers none. Safe on any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/utils/json_codec.h"
#include "core/utils/json_value.h"

class JSON {
public:
    static constexpr int TOKEN_NONE = 0;
    static constexpr int TOKEN_CURLY_OPEN = 1;
    static constexpr int TOKEN_CURLY_CLOSE = 2;
    static constexpr int TOKEN_SQUARED_OPEN = 3;
    static constexpr int TOKEN_SQUARED_CLOSE = 4;
    static constexpr int TOKEN_COLON = 5;
    static constexpr int TOKEN_COMMA = 6;
    static constexpr int TOKEN_STRING = 7;
    static constexpr int TOKEN_NUMBER = 8;
    static constexpr int TOKEN_TRUE = 9;
    static constexpr int TOKEN_FALSE = 10;
    static constexpr int TOKEN_NULL = 11;
    static constexpr int BUILDER_CAPACITY = 2000;

    // The decoded value, or none when the text does not decode.
    static SVCore::Utils::JsonValue JsonDecode(std::string_view json);
    static SVCore::Utils::JsonDecodeResult TryJsonDecode(std::string_view json);
    // Bytes read as ASCII: every byte above 7F stands for '?'.
    static SVCore::Utils::JsonValue JsonDecode(std::span<const uint8_t> bytes);

    // Compact JSON text, or nullopt when a value cannot be written.
    static std::optional<std::string> JsonEncode(const SVCore::Utils::JsonValue& json);

    static const SVCore::Utils::JsonReadRules& ReadRules();
};
