/*
 * Binds the shared JSON codec to one fixed set of read rules: both text decoders pass ReadRules,
 * and the byte overload turns its input into text first, then takes the same path.
 */
#include "backend/model/json.h"

#include "core/text/text_encoding.h"

using SVCore::Utils::JsonCodec;
using SVCore::Utils::JsonDecodeResult;
using SVCore::Utils::JsonReadRules;
using SVCore::Utils::JsonValue;

const JsonReadRules& JSON::ReadRules() {
    // Built once, on first use; a local static is initialised thread-safely, so concurrent first
    // calls share one object.
    static const JsonReadRules rules = [] {
        JsonReadRules r;
        r.lowerCaseExponentIsFloat = true;
        r.trailingSignAllowed = false;
        r.failedNumberReadsAsZero = false;
        r.maxDepth = JsonCodec::MAX_DEPTH;
        return r;
    }();
    return rules;
}

JsonValue JSON::JsonDecode(std::string_view json) { return JsonCodec::Decode(json, ReadRules()).value; }

JsonDecodeResult JSON::TryJsonDecode(std::string_view json) { return JsonCodec::Decode(json, ReadRules()); }

JsonValue JSON::JsonDecode(std::span<const uint8_t> bytes) {
    return JsonDecode(SVCore::Utils::TextEncoding::AsciiBytesToText(bytes.data(), bytes.size()));
}

std::optional<std::string> JSON::JsonEncode(const JsonValue& json) { return JsonCodec::Encode(json, false); }
