// The purchase stand-in's state file on arbitrary input: reading never
// crashes, and whatever reads is written back to a text that reads as the
// same state (and is then written identically).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/services/purchase_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using Platform::PurchaseService;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto state = PurchaseService::ParseState(text);
    if (!state) return 0;
    const std::string written = PurchaseService::FormatState(*state);
    const auto again = PurchaseService::ParseState(written);
    if (!again || PurchaseService::FormatState(*again) != written || again->transactions != state->transactions ||
        again->nonConsumables != state->nonConsumables || again->nextTransaction != state->nextTransaction) {
        std::fprintf(stderr, "purchase state: a state read back differently\n");
        std::abort();
    }
    return 0;
}
