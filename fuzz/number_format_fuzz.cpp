// Numeric format texts come from localisation files and scene data: any text
// formats any number without a fault, and the written text stays within a
// bound of the format's own length (no pattern makes it grow without end).
// The input is the format text; each run writes a few telling numbers with it,
// alone and inside a composite text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "core/text/number_format.h"

namespace {

using SVCore::Utils::NumberFormat;

void Check(const std::string& written, std::string_view format) {
    // Digits (at most 20, two more per "%"), separators between them, the
    // format's literals and a standard format's up to 99 decimals.
    const std::size_t bound = 8 * format.size() + 256;
    if (written.size() > bound) {
        std::fprintf(stderr, "number format: %zu bytes written for a %zu-byte format\n", written.size(),
                     format.size());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    const NumberFormat::Symbols symbols{"\u00A0", ","};
    for (int64_t value : {int64_t{0}, int64_t{-1}, int64_t{1234567}, std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max()}) {
        Check(NumberFormat::Format(value, format, symbols), format);
        Check(NumberFormat::FormatComposite(format, value, symbols), format);
    }
    return 0;
}
