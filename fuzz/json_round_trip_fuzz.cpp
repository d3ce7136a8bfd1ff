// Round trip of both JSON codecs: what decodes, encodes; the encoded text reads
// back to the same tree under the number rules; from there on the text is a
// fixed point (encode, decode, encode gives the same text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/json_fuzz_support.h"

using namespace FuzzJson;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t count = 0;
    const Codec* codecs = Codecs(count);
    for (std::size_t c = 0; c < count; ++c) {
        const Codec& codec = codecs[c];
        const auto first = JsonCodec::Decode(text, codec.rules);
        if (!first.success) continue;
        const std::string once = Encoded(codec, first.value);
        const auto second = JsonCodec::Decode(once, codec.rules);
        if (!second.success) {
            if (!HasBareExponent(first.value)) Fail(codec.name, "written text does not read back", once);
            continue;
        }
        if (!SameUnderNumberRules(first.value, second.value)) Fail(codec.name, "tree changed on a round trip", once);
        const std::string twice = Encoded(codec, second.value);
        const auto third = JsonCodec::Decode(twice, codec.rules);
        if (!third.success) {
            if (!HasBareExponent(second.value)) Fail(codec.name, "written text does not read back", twice);
            continue;
        }
        if (Encoded(codec, third.value) != twice) Fail(codec.name, "written text is not a fixed point", twice);
    }
    return 0;
}
