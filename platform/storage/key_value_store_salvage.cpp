/*
 * Gathers the rows a damaged store file still yields, first through SQLite and then from its raw
 * bytes. ReadRows takes what SQLite's scans return; when none reaches the end of the table,
 * PageScanner decodes the table leaf pages directly, without following the tree, and the keys
 * SQLite missed are added. Both ways pass their rows to Keep, which settles duplicates by rowid.
 * The rowids therefore travel with the values in FoundRows until ValuesOf drops them.
 */
#include "platform/storage/key_value_store_salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/storage/file_system.h"

namespace Platform {

namespace {

using Value = KeyValueStoreSalvage::Value;

// A value with the rowid it was read under, which is needed only to choose between several copies
// of one key.
struct Found {
    int64_t rowid = 0;
    Value value;
};
using FoundRows = std::map<std::string, Found, std::less<>>;

// The copy with the largest rowid wins, whatever order the rows arrive in: 7, 12, 9 leaves 12. On
// equal rowids the first one stays, so reading the same row in a second scan changes nothing.
void Keep(FoundRows& rows, std::string key, int64_t rowid, Value value) {
    auto it = rows.find(key);
    if (it == rows.end()) {
        rows.emplace(std::move(key), Found{rowid, std::move(value)});
    } else if (rowid > it->second.rowid) {
        it->second = Found{rowid, std::move(value)};
    }
}

// ---- through SQLite ----

std::optional<Value> ValueOfColumns(sqlite3_stmt* row) {
    // Column 2 holds the type tag and column 3 the value, as both queries in ScanWithSqlite select
    // them. A tag that is unknown, or an integer tag on a value not stored as an integer, drops
    // the row.
    switch (sqlite3_column_int(row, 2)) {
        case KeyValueStoreSalvage::TYPE_INT:
            if (sqlite3_column_type(row, 3) != SQLITE_INTEGER) return std::nullopt;
            return Value(static_cast<int32_t>(sqlite3_column_int(row, 3)));
        case KeyValueStoreSalvage::TYPE_FLOAT:
            // SQLite stores a NaN as NULL, so NULL under the float tag reads back as NaN.
            if (sqlite3_column_type(row, 3) == SQLITE_NULL) return Value(std::numeric_limits<float>::quiet_NaN());
            return Value(static_cast<float>(sqlite3_column_double(row, 3)));
        case KeyValueStoreSalvage::TYPE_TEXT: {
            // The text is fetched before its byte count, because fetching it may convert the value
            // and change the count. Using the count keeps zero bytes inside the text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 3));
            return Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 3))));
        }
        default:
            return std::nullopt;
    }
}

// Reads rows through SQLite; true when one scan reached the end of the table.
bool ScanWithSqlite(const std::string& path, FoundRows& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle that must be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return false;
    }
    bool complete = false;
    // The second scan starts at the highest rowid, so it can reach rows that lie behind the damage
    // that stopped the first. Rows from both are merged, and it runs only when the first fails.
    for (const char* sql : {"SELECT key, rowid, type, value FROM entries",
                            "SELECT key, rowid, type, value FROM entries ORDER BY rowid DESC"}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            break;
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (key == nullptr) continue;
            if (auto value = ValueOfColumns(statement)) {
                Keep(rows, std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))),
                     sqlite3_column_int64(statement, 1), std::move(*value));
            }
        }
        sqlite3_finalize(statement);
        // The loop also ends on an error; only SQLITE_DONE means that the whole table was read.
        if (result == SQLITE_DONE) {
            complete = true;
            break;
        }
    }
    sqlite3_close(db);
    return complete;
}

// ---- through the raw pages (the SQLite file format) ----

constexpr uint8_t TABLE_LEAF_PAGE = 0x0D;
constexpr std::size_t FILE_HEADER_SIZE = 100;

// Reads table rows from the bytes of a store file, taking one page size as given. It borrows the
// bytes, which must outlive it, and ignores a partial page at the end.
class PageScanner {
public:
    PageScanner(const uint8_t* data, std::size_t size, std::size_t pageSize)
        : m_data(data), m_size(size), m_pageSize(pageSize), m_pageCount(size / pageSize) {}

    void Scan(FoundRows& rows) {
        // Page numbers start at 1, as in the file. Going through all of them finds leaf pages even
        // when the tree above them is broken.
        for (std::size_t page = 1; page <= m_pageCount; ++page) ScanPage(page, rows);
    }

private:
    const uint8_t* Page(std::size_t page) const { return m_data + (page - 1) * m_pageSize; }

    static unsigned Be16(const uint8_t* p) { return (unsigned(p[0]) << 8) | p[1]; }
    static uint32_t Be32(const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }

    // A varint of at most nine bytes within [p, end); advances p.
    static std::optional<uint64_t> Varint(const uint8_t*& p, const uint8_t* end) {
        uint64_t v = 0;
        for (int i = 0; i < 9; ++i) {
            if (p >= end) return std::nullopt;
            uint8_t byte = *p++;
            // The ninth byte gives all its 8 bits, the eight before it 7 each, 64 in total. A
            // shorter example: 0x81 0x05 is (1 << 7) | 5 = 133.
            if (i == 8) return (v << 8) | byte;
            v = (v << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0) return v;
        }
        return std::nullopt;
    }

    void ScanPage(std::size_t page, FoundRows& rows) {
        const uint8_t* base = Page(page);
        // Page 1 starts with the file header, so its page header comes 100 bytes later. Cell
        // offsets still count from the start of the page, which is why ReadCell gets base +
        // offset.
        const std::size_t headerAt = page == 1 ? FILE_HEADER_SIZE : 0;
        if (headerAt + 8 > m_pageSize || base[headerAt] != TABLE_LEAF_PAGE) return;
        const unsigned cellCount = Be16(base + headerAt + 3);
        const std::size_t pointersEnd = headerAt + 8 + 2 * std::size_t(cellCount);
        if (pointersEnd > m_pageSize) return;
        for (unsigned i = 0; i < cellCount; ++i) {
            const unsigned offset = Be16(base + headerAt + 8 + 2 * i);
            // An offset into the header or the pointer array, or past the page, costs only that
            // cell; the others are still tried.
            if (offset < pointersEnd || offset >= m_pageSize) continue;
            ReadCell(base, base + offset, rows);
        }
    }

    void ReadCell(const uint8_t* page, const uint8_t* cell, FoundRows& rows) {
        const uint8_t* end = page + m_pageSize;
        auto payloadSize = Varint(cell, end);
        auto rowid = Varint(cell, end);
        // A payload larger than the whole file cannot be real, and rejecting it here bounds the
        // buffer that Payload builds.
        if (!payloadSize || !rowid || *payloadSize > m_size) return;
        auto payload = Payload(cell, end, static_cast<std::size_t>(*payloadSize));
        if (!payload) return;
        ReadRecord(*payload, static_cast<int64_t>(*rowid), rows);
    }

    // The cell's payload: the part on the page and its overflow chain.
    std::optional<std::vector<uint8_t>> Payload(const uint8_t* at, const uint8_t* end, std::size_t size) const {
        const std::size_t usable = m_pageSize;
        const std::size_t maxLocal = usable - 35;
        std::size_t local = size;
        // A payload too big for the page keeps a part here, sized so that the overflow pages are
        // filled where possible. With 4096-byte pages maxLocal is 4061 and minLocal 489; 5000
        // bytes give k = 489 + 4511 % 4092 = 908, leaving 4092, exactly one overflow page. When k
        // exceeds maxLocal, only minLocal bytes stay.
        if (size > maxLocal) {
            const std::size_t minLocal = ((usable - 12) * 32 / 255) - 23;
            const std::size_t k = minLocal + ((size - minLocal) % (usable - 4));
            local = k <= maxLocal ? k : minLocal;
        }
        // When the payload continues elsewhere, the 4 bytes after the local part hold the first
        // overflow page's number and must be on this page too.
        if (static_cast<std::size_t>(end - at) < local + (local < size ? 4 : 0)) return std::nullopt;
        std::vector<uint8_t> out(at, at + local);
        if (local == size) return out;
        uint32_t next = Be32(at + local);
        std::set<uint32_t> visited;
        while (out.size() < size) {
            // A damaged chain may end early, point outside the file or loop back. Each case gives
            // up the whole row, so a value is never returned cut short, and the visited set
            // guarantees an end.
            if (next == 0 || next > m_pageCount || !visited.insert(next).second) return std::nullopt;
            const uint8_t* overflow = Page(next);
            // An overflow page begins with the 4-byte number of the next one, which leaves the
            // rest for data. The last page gives only what is still missing.
            const std::size_t take = std::min(size - out.size(), usable - 4);
            out.insert(out.end(), overflow + 4, overflow + 4 + take);
            next = Be32(overflow);
        }
        return out;
    }

    // One field of a record. The body points into the payload vector, so it is valid only while
    // ReadRecord holds that.
    struct Column {
        uint64_t serialType = 0;
        const uint8_t* body = nullptr;
        std::size_t size = 0;
    };

    static std::optional<std::size_t> BodySize(uint64_t serialType) {
        // Bytes taken by serial types 0 to 9. Types 8 and 9 stand for the integers 0 and 1 and,
        // like NULL (0), have no body.
        static constexpr std::size_t FIXED[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        if (serialType < 10) return FIXED[serialType];
        if (serialType < 12) return std::nullopt;  // reserved
        // Even types are blobs and odd ones texts, with the length in the number: 22 and 23 both
        // mean 5 bytes.
        return static_cast<std::size_t>((serialType - 12) / 2);
    }

    static bool IsInteger(const Column& c) { return (c.serialType >= 1 && c.serialType <= 6) || c.serialType == 8 || c.serialType == 9; }
    static bool IsText(const Column& c) { return c.serialType >= 13 && c.serialType % 2 == 1; }

    static int64_t IntegerOf(const Column& c) {
        if (c.serialType == 8) return 0;
        if (c.serialType == 9) return 1;
        // Starting from all ones keeps a negative number negative: the single byte 0xFE becomes
        // -2. The caller must have checked IsInteger, which ensures that there is a first byte to
        // look at.
        uint64_t v = (c.body[0] & 0x80) ? ~uint64_t{0} : 0;  // sign extension
        for (std::size_t i = 0; i < c.size; ++i) v = (v << 8) | c.body[i];
        return static_cast<int64_t>(v);
    }

    // Reads an 8-byte big-endian double; it is called only for serial type 7, whose body has that
    // size.
    static double RealOf(const Column& c) {
        uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i) bits = (bits << 8) | c.body[i];
        double d;
        static_assert(sizeof d == sizeof bits);
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    static void ReadRecord(const std::vector<uint8_t>& payload, int64_t rowid, FoundRows& rows) {
        const uint8_t* p = payload.data();
        const uint8_t* end = p + payload.size();
        // The header size counts its own varint. A header of 4, 17, 1, 1 describes a 2-byte key
        // and two 1-byte integers, so the payload is 4 + 2 + 1 + 1 = 8 bytes.
        auto headerSize = Varint(p, end);
        if (!headerSize || *headerSize > payload.size()) return;
        const uint8_t* headerEnd = payload.data() + *headerSize;
        const uint8_t* body = headerEnd;
        std::vector<Column> columns;
        while (p < headerEnd) {
            auto serialType = Varint(p, headerEnd);
            if (!serialType) return;
            auto size = BodySize(*serialType);
            if (!size || static_cast<std::size_t>(end - body) < *size || columns.size() == 3) return;
            columns.push_back(Column{*serialType, body, *size});
            body += *size;
        }
        // Exactly three columns that fill the payload to its last byte are required. This turns
        // away records of other tables and bytes that merely resemble a cell.
        if (columns.size() != 3 || body != end) return;
        const Column& key = columns[0];
        const Column& type = columns[1];
        const Column& value = columns[2];
        if (!IsText(key) || !IsInteger(type)) return;
        std::optional<Value> read;
        switch (IntegerOf(type)) {
            case KeyValueStoreSalvage::TYPE_INT: {
                if (!IsInteger(value)) return;
                // Keeps the low 32 bits, as sqlite3_column_int does, so both ways of reading
                // agree.
                read = Value(static_cast<int32_t>(IntegerOf(value)));
                break;
            }
            case KeyValueStoreSalvage::TYPE_FLOAT:
                // NULL means NaN here as well. Integers are accepted because SQLite may store a
                // whole real such as 3.0 as an integer.
                if (value.serialType == 0) read = Value(std::numeric_limits<float>::quiet_NaN());
                else if (value.serialType == 7) read = Value(static_cast<float>(RealOf(value)));
                else if (IsInteger(value)) read = Value(static_cast<float>(IntegerOf(value)));
                else return;
                break;
            case KeyValueStoreSalvage::TYPE_TEXT:
                if (!IsText(value)) return;
                read = Value(std::string(reinterpret_cast<const char*>(value.body), value.size));
                break;
            default:
                return;
        }
        Keep(rows, std::string(reinterpret_cast<const char*>(key.body), key.size), rowid, std::move(*read));
    }

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pageSize;
    std::size_t m_pageCount;
};

KeyValueStoreSalvage::Rows ValuesOf(FoundRows&& found) {
    KeyValueStoreSalvage::Rows rows;
    // Keys in a map are const and have to be copied; the values can be moved.
    for (auto& [key, row] : found) rows.emplace(key, std::move(row.value));
    return rows;
}

FoundRows ScanAllPageSizes(const uint8_t* data, std::size_t size) {
    // The header's page size may itself be damaged: try every size SQLite
    // allows and keep the one that reads the most rows.
    FoundRows best;
    // A size larger than the file leaves no full page to scan, so the loop stops there. On a tie
    // the smaller size stays, since only a higher row count replaces the best.
    for (std::size_t pageSize = 512; pageSize <= 65536; pageSize *= 2) {
        if (size < pageSize) break;
        FoundRows rows;
        PageScanner(data, size, pageSize).Scan(rows);
        if (rows.size() > best.size()) best = std::move(rows);
    }
    return best;
}

}  // namespace

KeyValueStoreSalvage::Rows KeyValueStoreSalvage::ScanPages(const uint8_t* data, std::size_t size) {
    return ValuesOf(ScanAllPageSizes(data, size));
}

KeyValueStoreSalvage::Rows KeyValueStoreSalvage::ReadRows(const std::string& path) {
    FoundRows found;
    if (!ScanWithSqlite(path, found)) {
        // SQLite could not reach every row: add what the pages still hold of
        // the rest, the rows SQLite read taking precedence.
        if (auto bytes = FileSystem::ReadFile(path)) {
            for (auto& [key, row] : ScanAllPageSizes(bytes->data(), bytes->size())) {
                // Keep is not used here: a key SQLite returned stays even when the pages hold it
                // under a larger rowid. If the file cannot be read, the result is just what SQLite
                // gave, possibly nothing.
                if (found.find(key) == found.end()) found.emplace(key, std::move(row));
            }
        }
    }
    return ValuesOf(std::move(found));
}

}  // namespace Platform
