// Both JSON codecs read a text the same whatever blanks surround it: the word
// scans must not depend on where the text starts or ends. The blanks added
// before and after (0 to 8 of space, tab, line feed, carriage return) are
// chosen by the input's first and last bytes; every text is decoded from a
// buffer of its exact size, so a read past its end is caught.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/json_fuzz_support.h"

using namespace FuzzJson;

namespace {

std::string Blanks(std::size_t n, std::size_t kind) {
    static const char BLANKS[] = " \t\n\r";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(BLANKS[(kind + i) % 4]);
    return s;
}

void Check(const Codec& codec, std::string_view text, std::size_t before, std::size_t after, std::size_t kind) {
    const auto plain = JsonCodec::Decode(text, codec.rules);
    const std::string padded = Blanks(before, kind) + std::string(text) + Blanks(after, kind + 1);
    const auto exact = std::make_unique<char[]>(padded.size());
    std::copy(padded.begin(), padded.end(), exact.get());
    const auto r = JsonCodec::Decode(std::string_view(exact.get(), padded.size()), codec.rules);
    if (r.success != plain.success || r.value != plain.value) Fail(codec.name, "surrounding blanks change the result", padded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t before = data[0] % 9, after = data[size - 1] % 9, kind = data[0] / 9;
    std::size_t count = 0;
    const Codec* codecs = Codecs(count);
    for (std::size_t c = 0; c < count; ++c) {
        Check(codecs[c], text, before, 0, kind);
        Check(codecs[c], text, 0, after, kind);
        Check(codecs[c], text, before, after, kind);
    }
    return 0;
}
