// The ledger's saved entries on arbitrary input: reading never crashes, and
// an entry that reads is written to a text that reads as the same entry.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "store/ledger/mutation_history_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using SVMarket::MutationHistoryManager;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entry = MutationHistoryManager::DecodeMutation(text);
    if (!entry) return 0;
    const auto again = MutationHistoryManager::DecodeMutation(MutationHistoryManager::EncodeMutation(*entry));
    if (!again || again->mutationIndex != entry->mutationIndex || again->amount != entry->amount ||
        again->type != entry->type || again->description != entry->description ||
        again->objectType != entry->objectType || again->objectKey != entry->objectKey) {
        std::fprintf(stderr, "ledger entry: an entry read back differently\n");
        std::abort();
    }
    return 0;
}
