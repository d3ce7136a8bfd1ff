/*
 * Moves data between JSON tables and record fields by walking the mapping table of the record's
 * class. ParseResponse keeps the table as the record's source and either parses it at once or
 * leaves the full parse to Populate, which the writing methods call first so that fields are
 * filled before they are read. Each field's own type does the work on a value, through Parse,
 * Write, Store and Load. Queue items live in one locked side table keyed by record address, so
 * copying, moving and destroying a record must keep that table and the record's flag in step.
 */
#include "backend/model/server_object_base.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "backend/model/server_object_mappings.h"

namespace SVServer::Requests {

using Server::FieldKind;
using Server::MapObject;
using Server::MappingTable;
using Server::ServerObjectMappings;

namespace {

// ---- Number and text conversions (invariant format, never the locale) ----

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Blanks around, an optional sign, then decimal digits only.
template <class T>
bool ReadInteger(std::string_view text, T& out) {
    text = TrimBlanks(text);
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // Looks behind the first sign, because the '+' is stripped below and from_chars would then
    // accept a second one: "+-5" leaves "-5" here, whose front is no digit, and fails.
    if (digits.empty() || !IsDigit(digits.front())) return false;
    // from_chars takes a leading '-' itself but not a '+'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used: "12a" stops at the 'a' and fails, as does a number too large
    // for T. The output is written only after this check, so a failed read leaves it unchanged.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Blanks around, an optional sign, digits with "," group separators, an
// optional "." fraction and an optional exponent.
bool ReadFloat(std::string_view text, float& out) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars knows neither group separators nor a leading '+', so the number is rebuilt
    // without them: "+1,234.5e2" becomes "1234.5e2" and reads as 123450. The sign is kept apart
    // and applied at the end.
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    std::size_t mantissaDigits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            plain.push_back(c);
            ++mantissaDigits;
        } else if (c == ',' && mantissaDigits > 0) {
            // A separator counts only after a digit. The text ",5" leaves the loop at once with no
            // digit counted and is refused; the spacing between separators is not checked.
            continue;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        plain.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            plain.push_back(text[i]);
            ++mantissaDigits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." alone
    // fails.
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) plain.push_back(text[i]);
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;

    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    float value = 0.0f;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Out of range for a float may still be a tiny (subnormal or zero) one.
        double wide = 0.0;
        auto [wideEnd, wideEc] = std::from_chars(first, last, wide, std::chars_format::general);
        // "1e-50" is too small for a float but reads as a double and narrows to 0, so it succeeds.
        // "1e39" also reads as a double but exceeds FLT_MAX and fails.
        if (wideEc != std::errc() || wideEnd != last || !(std::fabs(wide) <= FLT_MAX)) return false;
        value = static_cast<float>(wide);
    } else if (ec != std::errc() || end != last) {
        return false;
    }
    if (!std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

// Nearest integer, a half to the even neighbour.
double RoundHalfEven(double value) {
    // Worked cases: 2.5 has the even floor 2 and stays there; 3.5 has the odd floor 3 and goes to
    // 4; -2.5 has the floor -3, also odd, and goes to -2.
    double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) lower += 1.0;
    return lower;
}

bool FloatToInt32(float value, int32_t& out) {
    if (!std::isfinite(value)) return false;
    const double rounded = RoundHalfEven(value);
    // A double holds both int32 limits exactly, so they can be compared inclusively. The check
    // must come before the cast, which is undefined for a value out of range.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return false;
    out = static_cast<int32_t>(rounded);
    return true;
}

bool FloatToInt64(float value, int64_t& out) {
    if (!std::isfinite(value)) return false;
    const double rounded = RoundHalfEven(value);
    // 2^63 is exactly representable; every float below it converts.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) return false;
    out = static_cast<int64_t>(rounded);
    return true;
}

template <class T>
std::string NumberText(T value) {
    // Without a precision, to_chars writes a float in the shortest form that reads back to the
    // same value, so 0.1f gives "0.1" and not a long tail of digits.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

bool ServerObjectBase::IsNumber(FieldKind checkType) {
    return checkType == FieldKind::Int || checkType == FieldKind::Long || checkType == FieldKind::Float ||
           checkType == FieldKind::Double;
}

// Each case handles only kinds other than the expected one, so an Int offered for Int returns
// false; a caller must deal with a matching kind before asking. objectValue is written only when
// the result is true.
bool ServerObjectBase::TryToCast(FieldKind expectedType, const JsonValue& responseObject, JsonValue& objectValue) {
    const JsonValue& v = responseObject;
    switch (expectedType) {
        case FieldKind::Int: {
            int32_t result = 0;
            bool ok = false;
            if (v.IsFloat()) {
                ok = FloatToInt32(v.AsFloat(), result);
            } else if (v.IsLong()) {
                const int64_t wide = v.AsLong();
                // Checked while still 64 bits wide: 3000000000 is refused here instead of wrapping
                // to a negative int.
                ok = wide >= std::numeric_limits<int32_t>::min() && wide <= std::numeric_limits<int32_t>::max();
                if (ok) result = static_cast<int32_t>(wide);
            } else if (const auto* text = v.GetString()) {
                ok = ReadInteger(*text, result);
            }
            if (ok) objectValue = JsonValue(result);
            return ok;
        }
        case FieldKind::Long: {
            int64_t result = 0;
            bool ok = false;
            if (v.IsFloat()) {
                ok = FloatToInt64(v.AsFloat(), result);
            } else if (v.IsInt()) {
                result = v.AsInt();
                ok = true;
            } else if (const auto* text = v.GetString()) {
                ok = ReadInteger(*text, result);
            }
            if (ok) objectValue = JsonValue(result);
            return ok;
        }
        case FieldKind::Float: {
            float result = 0.0f;
            bool ok = false;
            if (v.IsInt()) {
                // A float has 24 significant bits, so a larger integer is rounded and still counts
                // as converted: 16777217 becomes 16777216.
                result = static_cast<float>(v.AsInt());
                ok = true;
            } else if (v.IsLong()) {
                result = static_cast<float>(v.AsLong());
                ok = true;
            } else if (const auto* text = v.GetString()) {
                ok = ReadFloat(*text, result);
            }
            if (ok) objectValue = JsonValue(result);
            return ok;
        }
        case FieldKind::Text: {
            if (v.IsInt()) {
                objectValue = JsonValue(NumberText(v.AsInt()));
            } else if (v.IsLong()) {
                objectValue = JsonValue(NumberText(v.AsLong()));
            } else if (v.IsFloat()) {
                objectValue = JsonValue(NumberText(v.AsFloat()));
            } else {
                return false;
            }
            return true;
        }
        default:
            return false;
    }
}

// ---- Overridable defaults ----

bool ServerObjectBase::IsNewer(const ServerObjectBase*) const { return true; }
void ServerObjectBase::Initialise(const std::string&) {}
void ServerObjectBase::ParseResponePartial(const JsonTable&, bool) {}
std::optional<std::string> ServerObjectBase::GetObjectID() const { return std::nullopt; }

std::optional<std::vector<std::string>> ServerObjectBase::GetCacheDependecies() {
    Populate();
    return std::nullopt;
}

// ---- Mappings ----

const MappingTable& ServerObjectBase::GetMappings() const {
    // The record is polymorphic, so typeid names its actual class, not this base. During a base
    // constructor it would name the base instead, so call this only on a fully constructed record.
    const std::type_index type(typeid(*this));
    if (const MappingTable* table = ServerObjectMappings::GetTable(type)) return *table;
    ServerObjectMappings::CreateNewType(type);
    MappingTable& table = *ServerObjectMappings::GetMutableTable(type);
    table.Begin(*this);
    try {
        AddMappings(table);
    } catch (...) {
        // The entry was registered before it was filled. Left in place after an exception, it
        // would be found by the next call and returned half built; removed, the next call starts
        // again.
        ServerObjectMappings::RemoveType(type);
        throw;
    }
    table.Complete();
    return table;
}

// ---- Parsing ----

namespace {
void ParseEntry(ServerObjectBase& record, const MapObject& entry, const SVCore::Utils::JsonTable& responseData,
                bool initEmptyArrays) {
    const SVCore::Utils::JsonValue* value = responseData.Find(entry.GetName());
    // A missing key and a none value are treated alike: the field keeps what it held before, and
    // is not reset.
    if (!value || value->IsNone()) return;
    entry.GetField().Parse(record, *value, initEmptyArrays);
}
}  // namespace

void ServerObjectBase::ParseResponse(const JsonTable& responseData, bool populateNow) {
    // The explicit copy is a temporary, which selects the overload below; the caller's table stays
    // untouched.
    ParseResponse(JsonTable(responseData), populateNow);
}

void ServerObjectBase::ParseResponse(JsonTable&& responseData, bool populateNow) {
    m_responseData = JsonValue(std::move(responseData));
    if (populateNow) {
        ParseResponseInternal(m_responseData.AsTable(), false);
        // Set only after the parse returns, so an exception on a fresh record leaves it
        // unpopulated and Populate can try again.
        m_populated = true;
    } else {
        // The flag is not touched here, so a record not yet populated still gets its full parse
        // from the kept source when Populate is called.
        ParseResponePartial(m_responseData.AsTable(), false);
    }
}

void ServerObjectBase::ParseResponseInternal(const JsonTable& responseData, bool initEmptyArrays) {
    // Answers mostly list their members in the order the class maps them, so
    // each key is first compared with the member after the last one found;
    // only a miss looks further (a small table by a scan that moves the
    // cursor, a large one through its index). Keys of a table are unique, so
    // every way finds the same member.
    constexpr std::size_t SCAN_LIMIT = 16;
    const MappingTable& table = GetMappings();
    const SVCore::Utils::JsonMember* members = responseData.begin();
    const std::size_t count = responseData.Size();
    std::size_t next = 0;
    for (const MapObject& entry : table.GetMapped()) {
        const std::string_view key = entry.GetName();
        const SVCore::Utils::JsonValue* value = nullptr;
        // With members a, c, b and mappings a, b, c: a matches at 0; b misses c at 1, is found at
        // 2 and moves the cursor to 3; c is past the end and is found by the scan at 1. A key
        // found nowhere leaves the cursor in place, so the next mapping is tried against the same
        // member.
        if (next < count && members[next].first == key) {
            value = &members[next++].second;
        } else if (count <= SCAN_LIMIT) {
            for (std::size_t i = 0; i < count; ++i) {
                if (members[i].first == key) {
                    value = &members[i].second;
                    next = i + 1;
                    break;
                }
            }
        } else {
            // The cursor stays where it is, waiting for the mapping that names its member; until
            // then each further key goes through Find.
            value = responseData.Find(key);
        }
        if (value && !value->IsNone()) entry.GetField().Parse(*this, *value, initEmptyArrays);
    }
}

void ServerObjectBase::ParseResponseForKeys(const JsonTable& responseData, const std::vector<std::string>& keysToParse,
                                            bool initEmptyArrays) {
    const MappingTable& table = GetMappings();
    for (const std::string& key : keysToParse) {
        if (const MapObject* entry = table.GetValue(key)) ParseEntry(*this, *entry, responseData, initEmptyArrays);
    }
}

void ServerObjectBase::Populate() {
    const JsonTable* source = m_responseData.GetTable();
    // The flag keeps a second call from parsing the source again over fields changed since. A
    // record without a source stays unpopulated.
    if (m_populated || !source) return;
    ParseResponseInternal(*source, false);
    m_populated = true;
}

// ---- Queue items ----

namespace {
// The queue items of the records that depend on one, by record. Few records
// have one, so they are kept here rather than in a word of every record. An
// entry lives exactly as long as its record holds the item (the record's
// destructor removes it), so there is nothing class-wide to reset. Records
// may be made and dropped off the main thread (a cache file read on a
// worker), hence the lock; a record without an item never takes it.
struct QueueItemTable {
    std::mutex lock;
    std::unordered_map<const ServerObjectBase*, std::shared_ptr<Server::QueueItem>> items;
};
// Never destroyed: a record that outlives the program's statics still finds it.
QueueItemTable& QueueItems() {
    static QueueItemTable* const table = new QueueItemTable;
    return *table;
}
}  // namespace

ServerObjectBase::ServerObjectBase(const ServerObjectBase& other)
    : m_responseData(other.m_responseData), m_populated(other.m_populated), m_writeToDisk(other.m_writeToDisk) {
    // The new record gets its own entry for the shared item. The argument is copied after the
    // getter has released the lock and before the setter takes it; the mutex is not recursive, so
    // the two must not overlap.
    if (other.m_hasQueueItem) SetQueueItemDependancy(other.QueueItemDependancy());
}

ServerObjectBase::ServerObjectBase(ServerObjectBase&& other) noexcept
    : m_responseData(std::move(other.m_responseData)),
      m_populated(other.m_populated),
      m_writeToDisk(other.m_writeToDisk) {
    if (!other.m_hasQueueItem) return;
    QueueItemTable& table = QueueItems();
    std::lock_guard<std::mutex> hold(table.lock);
    // Changing the key inside the extracted node moves the entry to this record's address without
    // building a new one or touching the item's share count. Both flags change under the same
    // lock.
    auto node = table.items.extract(&other);
    node.key() = this;
    table.items.insert(std::move(node));
    other.m_hasQueueItem = false;
    m_hasQueueItem = true;
}

ServerObjectBase& ServerObjectBase::operator=(const ServerObjectBase& other) {
    if (this != &other) {
        m_responseData = other.m_responseData;
        // When the other record holds no item this passes null, which also drops the one this
        // record held.
        SetQueueItemDependancy(other.QueueItemDependancy());
        m_populated = other.m_populated;
        m_writeToDisk = other.m_writeToDisk;
    }
    return *this;
}

ServerObjectBase& ServerObjectBase::operator=(ServerObjectBase&& other) noexcept {
    if (this != &other) {
        m_responseData = std::move(other.m_responseData);
        std::shared_ptr<Server::QueueItem> item;
        if (other.m_hasQueueItem) {
            // The local pointer keeps the item alive while the other record's entry is erased. If
            // the other had none, it stays null and the call below clears this record's own item.
            item = other.QueueItemDependancy();
            other.SetQueueItemDependancy(nullptr);
        }
        SetQueueItemDependancy(std::move(item));
        m_populated = other.m_populated;
        m_writeToDisk = other.m_writeToDisk;
    }
    return *this;
}

ServerObjectBase::~ServerObjectBase() {
    // Without this the table would keep the item alive under the address of a dead record. The
    // flag test spares records without an item the lock.
    if (m_hasQueueItem) SetQueueItemDependancy(nullptr);
}

const std::shared_ptr<Server::QueueItem>& ServerObjectBase::QueueItemDependancy() const {
    // Gives the function something lasting to refer to when there is no item. The reference
    // returned for a real item is good only until the record's item changes or goes; copy the
    // pointer to keep it longer.
    static const std::shared_ptr<Server::QueueItem> NONE;
    if (!m_hasQueueItem) return NONE;
    QueueItemTable& table = QueueItems();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.items.at(this);  // a node stays put until its record lets the item go
}

void ServerObjectBase::SetQueueItemDependancy(std::shared_ptr<Server::QueueItem> item) {
    if (!item && !m_hasQueueItem) return;
    QueueItemTable& table = QueueItems();
    // Releasing the last share runs the item's destructor, which must not happen while the lock is
    // held. Declared before the inner block, this pointer is destroyed after the guard.
    std::shared_ptr<Server::QueueItem> released;  // dropped outside the lock
    {
        std::lock_guard<std::mutex> hold(table.lock);
        if (item) {
            std::shared_ptr<Server::QueueItem>& slot = table.items[this];
            // For a record new to the table, the index operator has just made an empty slot, so
            // nothing is released; otherwise the former item is.
            released = std::exchange(slot, std::move(item));
            m_hasQueueItem = true;
        } else {
            auto it = table.items.find(this);
            if (it != table.items.end()) {
                released = std::move(it->second);
                table.items.erase(it);
            }
            m_hasQueueItem = false;
        }
    }
}

// ---- Writing ----

ServerObjectBase::JsonTable ServerObjectBase::GenerateHashTable(bool onlyUploadableFields) {
    JsonTable table;
    PopulateHashTable(table, onlyUploadableFields);
    return table;
}

void ServerObjectBase::PopulateHashTable(JsonTable& table, bool onlyUploadableFields) {
    // Without this, a record that has only been partly parsed would write defaults for the fields
    // still waiting in its source. The table passed in is not cleared first.
    Populate();
    const MappingTable& mappings = GetMappings();
    for (const MapObject& entry : mappings.GetMapped()) {
        if (onlyUploadableFields && !entry.IsUploadable()) continue;
        table.Set(entry.GetName(), entry.GetField().Write(*this, onlyUploadableFields));
    }
}

void ServerObjectBase::Clone(ServerObjectBase& serverObject) {
    // The argument is not const because writing it out may populate it first. Only mapped fields
    // travel this way, matched by key, and a field written as none leaves this record's value
    // alone. This record's source and flags do not change.
    const JsonTable full = serverObject.GenerateHashTable(false);
    ParseResponseInternal(full, true);
}

ServerObjectBase::JsonTable ServerObjectBase::GenerateStoredTable() {
    Populate();
    const MappingTable& mappings = GetMappings();
    JsonTable table;
    // One member is set per entry of either list, so the two sizes together are enough room.
    table.Reserve(mappings.GetMapped().size() + mappings.GetUnmapped().size());
    for (const MapObject& entry : mappings.GetMapped()) table.Set(entry.GetName(), entry.GetField().Store(*this));
    for (const MapObject& entry : mappings.GetUnmapped()) table.Set(entry.GetName(), entry.GetField().Store(*this));
    return table;
}

void ServerObjectBase::LoadStoredTable(const JsonTable& table) {
    const MappingTable& mappings = GetMappings();
    for (const auto* list : {&mappings.GetMapped(), &mappings.GetUnmapped()}) {
        for (const MapObject& entry : *list) {
            // Unlike the parsing methods, this hands a none value on to the field as well; only an
            // absent key leaves the field as it was.
            if (const JsonValue* value = table.Find(entry.GetName())) entry.GetField().Load(*this, *value);
        }
    }
}

}  // namespace SVServer::Requests
