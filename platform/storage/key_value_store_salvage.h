#pragma once
// Reads back what it can of a damaged key-value store file, so that a store
// set aside for damage loses only the rows that cannot be read.
//
// Two ways, best first: SQLite itself (a scan in row order, and one from the
// end when the first stops at a damaged page), then, when SQLite cannot reach
// every row (damaged header, schema or tree pages), a scan of the raw pages
// for table leaf cells shaped like the store's rows (text key, type tag,
// value). Cost: one pass over the file per candidate page size; files are small.
// A key found twice keeps its latest row (the greater row id).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Platform {

class KeyValueStoreSalvage {
public:
    // A stored value: the store's three kinds.
    using Value = std::variant<int32_t, float, std::string>;
    using Rows = std::map<std::string, Value, std::less<>>;

    // Type tags of the store's `type` column.
    static constexpr int TYPE_INT = 1;
    static constexpr int TYPE_FLOAT = 2;
    static constexpr int TYPE_TEXT = 3;

    // The rows of the store file at `path` that read back (empty when none do).
    static Rows ReadRows(const std::string& path);
    // The rows found by scanning the raw pages of a store file's bytes.
    static Rows ScanPages(const uint8_t* data, std::size_t size);
};

}  // namespace Platform
