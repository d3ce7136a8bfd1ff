#pragma once
// The one JSON reader and writer behind both codecs of the system (the core's
// JsonSerializer and the back-end's JSON). They differ only in a few reading
// rules, chosen through JsonReadRules; writing is the same for both, with an
// indented form that only the core offers.
//
// Reading: one pass over the UTF-8 text with a pointer, no look-back beyond
// one token. Numbers keep their width: a number with "." reads as a 32-bit
// float, an integer as a 32-bit or 64-bit integer by its length. Nesting
// deeper than MAX_DEPTH fails cleanly. Writing produces pure ASCII: every
// character outside space..tilde is a \u escape of its UTF-16 units.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace SVCore::Utils {

// The token kinds of the reader and the text builders' initial capacity, as
// both codecs' front-ends publish them.
struct JsonTokens {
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
};

struct JsonReadRules {
    // A number holding a lower-case "e" (and no ".") reads as a float.
    bool lowerCaseExponentIsFloat = false;
    // Floats may carry their sign after the digits ("1.5-").
    bool trailingSignAllowed = false;
    // A malformed number at the top level answers 0 of its rule's type
    // instead of none (the failure is reported either way).
    bool failedNumberReadsAsZero = false;
    std::size_t maxDepth = 512;
};

struct JsonDecodeResult {
    JsonValue value;
    bool success = false;
};

class JsonCodec {
public:
    static constexpr std::size_t MAX_DEPTH = 512;

    // Parses the first JSON value of the text; text after it is ignored.
    static JsonDecodeResult Decode(std::string_view text, const JsonReadRules& rules);

    // Appends the JSON text of the value to `out`. False when the tree holds a
    // value that cannot be written (or nests deeper than MAX_DEPTH); `out` then
    // holds a partial text.
    static bool Encode(const JsonValue& value, bool pretty, std::string& out);
    // The JSON text, or nullopt when the tree cannot be written.
    static std::optional<std::string> Encode(const JsonValue& value, bool pretty = false);

    // A number in the writer's form: at most 15 significant digits, trailing
    // zeros dropped, fixed-point for decimal exponents -4..14, otherwise
    // d.dddE+NN / d.dddE-NN (d.0E+NN for a single digit, so that the readers
    // take it back). Not-finite values are written as null.
    static void AppendNumber(double value, std::string& out);
    // A quoted, escaped, pure-ASCII string.
    static void AppendString(std::string_view text, std::string& out);
};

}  // namespace SVCore::Utils
