// Decode of both JSON codecs on any input: a failure answers none (the core
// codec answers 0 for a malformed number at the top level); a success writes a
// compact and a pretty form that read back to one tree; bytes read as ASCII
// decode like the text with every byte above 7F replaced by '?'.

#include <cstddef>
#include <cstdint>
#include <span>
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
        const auto r = JsonCodec::Decode(text, codec.rules);
        if (!r.success) {
            const bool zeroNumber = codec.rules.failedNumberReadsAsZero && r.value.IsNumber() && *r.value.ToDouble() == 0;
            if (!r.value.IsNone() && !zeroNumber) Fail(codec.name, "a failed decode answers a value");
            continue;
        }
        const std::string compact = Encoded(codec, r.value);
        const std::string pretty = Encoded(codec, r.value, true);
        const auto fromCompact = JsonCodec::Decode(compact, codec.rules);
        const auto fromPretty = JsonCodec::Decode(pretty, codec.rules);
        if (fromCompact.success != fromPretty.success || fromCompact.value != fromPretty.value)
            Fail(codec.name, "compact and pretty forms disagree", compact + "\n" + pretty);
    }

    std::string ascii(text);
    for (char& ch : ascii)
        if (static_cast<unsigned char>(ch) > 0x7F) ch = '?';
    const std::span<const uint8_t> bytes(data, size);
    if (SVCore::Utils::JsonSerializer::JsonDecode(bytes) != SVCore::Utils::JsonSerializer::JsonDecode(ascii))
        Fail("core", "bytes read as ASCII differ from the text");
    if (JSON::JsonDecode(bytes) != JSON::JsonDecode(ascii)) Fail("backend", "bytes read as ASCII differ from the text");
    return 0;
}
