#pragma once
// The JSON value tree shared by the save-data codec and the back-end codec:
// none, bool, 32-bit int, 64-bit int, float, double, text, list, table.
// Tables keep insertion order so that written text is deterministic.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace SVCore::Utils {

class JsonValue;

// Insertion-ordered table. Small tables are searched linearly; larger ones
// keep a hash index so that decoding a big object stays linear.
class JsonTable {
public:
    using Member = std::pair<std::string, JsonValue>;
    using iterator = std::vector<Member>::iterator;
    using const_iterator = std::vector<Member>::const_iterator;

    JsonTable() = default;
    JsonTable(std::initializer_list<Member> members);
    JsonTable(const JsonTable& other) = default;
    JsonTable(JsonTable&& other) noexcept = default;
    JsonTable& operator=(const JsonTable& other) = default;
    JsonTable& operator=(JsonTable&& other) noexcept = default;
    ~JsonTable() = default;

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
    void RebuildIndex();
    void IndexInsert(std::size_t item);
    static std::size_t HashOf(std::string_view s) noexcept { return std::hash<std::string_view>{}(s); }

    std::vector<Member> m_items;
    // Open-addressing index over m_items for larger tables: each slot holds an
    // item position + 1 (0 = empty); the slot count is a power of two and at
    // least twice the item count. Empty while the table is small.
    std::vector<uint32_t> m_slots;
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
inline std::ptrdiff_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_slots.empty()) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = m_slots[i];
            if (slot == 0) return -1;
            if (m_items[slot - 1].first == key) return static_cast<std::ptrdiff_t>(slot - 1);
        }
    }
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

inline void JsonTable::IndexInsert(std::size_t item) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = HashOf(m_items[item].first) & mask;
    while (m_slots[i] != 0) i = (i + 1) & mask;
    m_slots[i] = static_cast<uint32_t>(item + 1);
}

inline void JsonTable::RebuildIndex() {
    std::size_t n = 64;
    while (n < m_items.size() * 2) n *= 2;
    m_slots.assign(n, 0);
    for (std::size_t i = 0; i < m_items.size(); ++i) IndexInsert(i);
}

inline JsonValue& JsonTable::Set(std::string key, JsonValue value) {
    auto idx = IndexOf(key);
    if (idx >= 0) {
        m_items[static_cast<std::size_t>(idx)].second = std::move(value);
        return m_items[static_cast<std::size_t>(idx)].second;
    }
    m_items.emplace_back(std::move(key), std::move(value));
    if (m_items.size() > INDEX_THRESHOLD) {
        if (m_slots.size() < m_items.size() * 2) RebuildIndex();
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
    if (m_items.size() > INDEX_THRESHOLD) RebuildIndex();
    else m_slots.clear();
    return true;
}
inline void JsonTable::Clear() {
    m_items.clear();
    m_slots.clear();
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
