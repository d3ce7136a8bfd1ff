// The raw-page scan that salvages rows from a damaged key-value store file, on
// any bytes: it never reads outside the input and every row it answers has a
// value of the store's three kinds. The seeds are small real store files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/storage/key_value_store_salvage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto rows = Platform::KeyValueStoreSalvage::ScanPages(data, size);
    for (const auto& [key, value] : rows) {
        if (key.size() > size || (std::holds_alternative<std::string>(value) && std::get<std::string>(value).size() > size)) {
            std::fprintf(stderr, "store salvage: a row larger than the file\n");
            std::abort();
        }
    }
    return 0;
}
