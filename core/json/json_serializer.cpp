/*
 * Applies the core's reading rules to the shared JsonCodec, so every decode here goes through
 * ReadRules while encoding passes straight on.
 */
#include "core/json/json_serializer.h"

#include "core/text/text_encoding.h"

namespace SVCore::Utils {

const JsonReadRules& JsonSerializer::ReadRules() {
    static const JsonReadRules rules = [] {
        JsonReadRules r;
        r.lowerCaseExponentIsFloat = false;
        r.trailingSignAllowed = true;
        r.failedNumberReadsAsZero = true;
        r.maxDepth = JsonCodec::MAX_DEPTH;
        return r;
    }();
    return rules;
}

// Drops the success flag: a malformed top-level number gives 0 just as a real 0 does, and only
// TryJsonDecode tells them apart.
JsonValue JsonSerializer::JsonDecode(std::string_view json) { return JsonCodec::Decode(json, ReadRules()).value; }

JsonDecodeResult JsonSerializer::TryJsonDecode(std::string_view json) { return JsonCodec::Decode(json, ReadRules()); }

JsonValue JsonSerializer::JsonDecode(std::span<const uint8_t> bytes) {
    return JsonDecode(SVCore::Utils::TextEncoding::AsciiBytesToText(bytes.data(), bytes.size()));
}

std::optional<std::string> JsonSerializer::JsonEncode(const JsonValue& json, bool isPretty) {
    return JsonCodec::Encode(json, isPretty);
}

}  // namespace SVCore::Utils
