#pragma once
// The JSON value tree shared by the save-data codec and the back-end codec:
// none, bool, 32-bit int, 64-bit int, float, double, text, list, table.
// Tables keep insertion order so that written text is deterministic.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/json_key_hash.h"

namespace SVCore::Utils {

class JsonValue;

// Insertion-ordered table. Small tables are searched linearly; larger ones
// keep a hash index so that decoding a big object stays linear. The index's
// hash is keyed per process (JsonKeyHash), so hostile keys cannot be chosen to
// collide in it. A table is four words: the members and the index pointer.
class JsonTable {
public:
    using Member = std::pair<std::string, JsonValue>;
    using iterator = std::vector<Member>::iterator;
    using const_iterator = std::vector<Member>::const_iterator;

    JsonTable() = default;
    JsonTable(std::initializer_list<Member> members);
    JsonTable(const JsonTable& other);
    JsonTable(JsonTable&& other) noexcept = default;
    JsonTable& operator=(const JsonTable& other);
    JsonTable& operator=(JsonTable&& other) noexcept = default;
    ~JsonTable() = default;

    // The members moved in, in order; a later member with the key of an
    // earlier one replaces its value in place, as Set does.
    static JsonTable FromMembers(std::span<Member> members);

    // Inserts or replaces; a replaced member keeps its original position.
    JsonValue& Set(std::string key, JsonValue value);
    JsonValue* Find(std::string_view key);
    const JsonValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Erase(std::string_view key);
    void Clear();
    // Reference to the member, created as none when missing.
    JsonValue& operator[](std::string_view key);

    // Defined after JsonValue: their bodies need the complete member type.
    std::size_t Size() const;
    bool Empty() const;
    void Reserve(std::size_t n);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const JsonTable& other) const;

private:
    static constexpr std::size_t INDEX_THRESHOLD = 16;
    std::ptrdiff_t IndexOf(std::string_view key) const;
    // Position of the key among the first `count` members, by comparison.
    std::ptrdiff_t ScanFor(std::string_view key, std::size_t count) const;
    void RebuildIndex(std::size_t forItems);
    // Adds item `item` to the index unless a member with its key is there;
    // answers that member's position, or -1 when the item was added.
    std::ptrdiff_t IndexInsert(std::size_t item);
    std::size_t SlotCount() const { return m_index ? m_index[0] : 0; }
    static std::size_t HashOf(std::string_view s) noexcept { return JsonKeyHash::Of(s); }

    std::vector<Member> m_items;
    // Open-addressing index over m_items for larger tables: m_index[0] is the
    // slot count (a power of two, at least twice the item count) and the slots
    // follow, each an item position + 1 (0 = empty). Null while the table is
    // small.
    std::unique_ptr<uint32_t[]> m_index;
};

using JsonList = std::vector<JsonValue>;

// A value the codecs cannot write (stands for any object outside the JSON kinds,
// e.g. an enumeration boxed by a caller). Encoding a tree that holds one fails.
struct JsonUnsupported {
    std::string typeName;
    bool operator==(const JsonUnsupported&) const = default;
};

class JsonValue {
public:
    enum class Kind { None, Bool, Int, Long, Float, Double, String, List, Table, Unsupported };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : m_v(b) {}
    JsonValue(int32_t i) : m_v(i) {}
    JsonValue(int64_t l) : m_v(l) {}
    JsonValue(float f) : m_v(f) {}
    JsonValue(double d) : m_v(d) {}
    JsonValue(const char* s) : m_v(std::string(s)) {}
    JsonValue(std::string s) : m_v(std::move(s)) {}
    JsonValue(std::string_view s) : m_v(std::string(s)) {}
    JsonValue(JsonList l) : m_v(std::move(l)) {}
    JsonValue(JsonTable t) : m_v(std::move(t)) {}
    JsonValue(JsonUnsupported u) : m_v(std::move(u)) {}
    // Other integer widths map onto the two integer kinds.
    JsonValue(long long l) : m_v(static_cast<int64_t>(l)) {}
    JsonValue(unsigned int u) : m_v(static_cast<int64_t>(u)) {}

    Kind GetKind() const { return static_cast<Kind>(m_v.index()); }
    bool IsNone() const { return GetKind() == Kind::None; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsInt() const { return GetKind() == Kind::Int; }
    bool IsLong() const { return GetKind() == Kind::Long; }
    bool IsFloat() const { return GetKind() == Kind::Float; }
    bool IsDouble() const { return GetKind() == Kind::Double; }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsList() const { return GetKind() == Kind::List; }
    bool IsTable() const { return GetKind() == Kind::Table; }
    bool IsNumber() const {
        auto k = GetKind();
        return k == Kind::Int || k == Kind::Long || k == Kind::Float || k == Kind::Double;
    }

    // Typed access; these throw std::bad_variant_access on the wrong kind.
    bool AsBool() const { return std::get<bool>(m_v); }
    int32_t AsInt() const { return std::get<int32_t>(m_v); }
    int64_t AsLong() const { return std::get<int64_t>(m_v); }
    float AsFloat() const { return std::get<float>(m_v); }
    double AsDouble() const { return std::get<double>(m_v); }
    const std::string& AsString() const { return std::get<std::string>(m_v); }
    std::string& AsString() { return std::get<std::string>(m_v); }
    const JsonList& AsList() const { return std::get<JsonList>(m_v); }
    JsonList& AsList() { return std::get<JsonList>(m_v); }
    const JsonTable& AsTable() const { return std::get<JsonTable>(m_v); }
    JsonTable& AsTable() { return std::get<JsonTable>(m_v); }
    const JsonUnsupported& AsUnsupported() const { return std::get<JsonUnsupported>(m_v); }

    // Any numeric kind widened to double; nullopt for other kinds.
    std::optional<double> ToDouble() const;

    // Pointers for "is it a ... and give it to me" checks; nullptr otherwise.
    const JsonTable* GetTable() const { return std::get_if<JsonTable>(&m_v); }
    JsonTable* GetTable() { return std::get_if<JsonTable>(&m_v); }
    const JsonList* GetList() const { return std::get_if<JsonList>(&m_v); }
    JsonList* GetList() { return std::get_if<JsonList>(&m_v); }
    const std::string* GetString() const { return std::get_if<std::string>(&m_v); }

    bool operator==(const JsonValue& other) const { return m_v == other.m_v; }

    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JsonList,
                                 JsonTable, JsonUnsupported>;
    const Storage& Raw() const { return m_v; }

private:
    Storage m_v;
};

// A decoded tree's memory is mostly its nodes: keep a value at five words
// and a table member at nine.
static_assert(sizeof(JsonValue) <= 5 * sizeof(void*), "a JSON value is at most five words");
static_assert(sizeof(JsonTable::Member) <= 9 * sizeof(void*), "a table member is at most nine words");

// ---- JsonTable inline members (need the complete JsonValue) ----

inline std::size_t JsonTable::Size() const { return m_items.size(); }
inline bool JsonTable::Empty() const { return m_items.empty(); }
inline void JsonTable::Reserve(std::size_t n) { m_items.reserve(n); }
inline JsonTable::iterator JsonTable::begin() { return m_items.begin(); }
inline JsonTable::iterator JsonTable::end() { return m_items.end(); }
inline JsonTable::const_iterator JsonTable::begin() const { return m_items.begin(); }
inline JsonTable::const_iterator JsonTable::end() const { return m_items.end(); }

inline JsonTable::JsonTable(std::initializer_list<Member> members) {
    for (const auto& m : members) Set(m.first, m.second);
}
inline JsonTable::JsonTable(const JsonTable& other) : m_items(other.m_items) {
    if (other.m_index) RebuildIndex(m_items.size());
}
inline JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) {
        JsonTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

inline std::ptrdiff_t JsonTable::ScanFor(std::string_view key, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& k = m_items[i].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

inline std::ptrdiff_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_index) return ScanFor(key, m_items.size());
    const std::size_t mask = m_index[0] - 1;
    const uint32_t* slots = m_index.get() + 1;
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (slot == 0) return -1;
        const std::string& k = m_items[slot - 1].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

inline std::ptrdiff_t JsonTable::IndexInsert(std::size_t item) {
    const std::size_t mask = m_index[0] - 1;
    uint32_t* slots = m_index.get() + 1;
    const std::string& key = m_items[item].first;
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (slot == 0) {
            slots[i] = static_cast<uint32_t>(item + 1);
            return -1;
        }
        const std::string& k = m_items[slot - 1].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

inline void JsonTable::RebuildIndex(std::size_t forItems) {
    std::size_t n = 64;
    while (n < forItems * 2) n *= 2;
    m_index = std::make_unique<uint32_t[]>(n + 1);  // zero-filled: every slot empty
    m_index[0] = static_cast<uint32_t>(n);
    for (std::size_t i = 0; i < m_items.size(); ++i) IndexInsert(i);
}

inline JsonTable JsonTable::FromMembers(std::span<Member> members) {
    JsonTable table;
    table.m_items.reserve(members.size());
    if (members.size() > INDEX_THRESHOLD) table.RebuildIndex(members.size());
    for (Member& m : members) {
        table.m_items.push_back(std::move(m));
        const std::size_t item = table.m_items.size() - 1;
        const std::ptrdiff_t earlier = table.m_index ? table.IndexInsert(item) : table.ScanFor(table.m_items[item].first, item);
        if (earlier >= 0) {
            table.m_items[static_cast<std::size_t>(earlier)].second = std::move(table.m_items[item].second);
            table.m_items.pop_back();
        }
    }
    return table;
}

inline JsonValue& JsonTable::Set(std::string key, JsonValue value) {
    auto idx = IndexOf(key);
    if (idx >= 0) {
        m_items[static_cast<std::size_t>(idx)].second = std::move(value);
        return m_items[static_cast<std::size_t>(idx)].second;
    }
    m_items.emplace_back(std::move(key), std::move(value));
    if (m_items.size() > INDEX_THRESHOLD) {
        if (SlotCount() < m_items.size() * 2) RebuildIndex(m_items.size());
        else IndexInsert(m_items.size() - 1);
    }
    return m_items.back().second;
}

inline JsonValue* JsonTable::Find(std::string_view key) {
    auto idx = IndexOf(key);
    return idx < 0 ? nullptr : &m_items[static_cast<std::size_t>(idx)].second;
}
inline const JsonValue* JsonTable::Find(std::string_view key) const {
    auto idx = IndexOf(key);
    return idx < 0 ? nullptr : &m_items[static_cast<std::size_t>(idx)].second;
}
inline bool JsonTable::Erase(std::string_view key) {
    auto idx = IndexOf(key);
    if (idx < 0) return false;
    m_items.erase(m_items.begin() + idx);
    if (m_items.size() > INDEX_THRESHOLD) RebuildIndex(m_items.size());
    else m_index.reset();
    return true;
}
inline void JsonTable::Clear() {
    m_items.clear();
    m_index.reset();
}
inline JsonValue& JsonTable::operator[](std::string_view key) {
    if (auto* v = Find(key)) return *v;
    return Set(std::string(key), JsonValue());
}
inline bool JsonTable::operator==(const JsonTable& other) const { return m_items == other.m_items; }

inline std::optional<double> JsonValue::ToDouble() const {
    switch (GetKind()) {
        case Kind::Int: return static_cast<double>(AsInt());
        case Kind::Long: return static_cast<double>(AsLong());
        case Kind::Float: return static_cast<double>(AsFloat());
        case Kind::Double: return AsDouble();
        default: return std::nullopt;
    }
}

}  // namespace SVCore::Utils
