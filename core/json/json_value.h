#pragma once
// The JSON value tree shared by the save-data codec and the back-end codec:
// none, bool, 32-bit int, 64-bit int, float, double, text, list, table.
// Tables keep insertion order so that written text is deterministic.
//
// A decoded tree's memory is mostly its nodes, so every node is one word: the
// low three bits tell its form, scalars and texts of up to 6 bytes live in
// the word itself, anything else behind a pointer (detail/json_word.h has the
// layout). A table member is two words (its key and its value). A longer
// text, a list's elements and a table's members each live in one block sized
// when the container is complete. Blocks of a tree built by code come from the
// heap (JsonBlockCache) and belong to their node alone; blocks of a decoded
// tree come from the document's JsonArena, where a text met again is stored
// once, and each node pointing into an arena holds a reference to it (see
// json_arena.h). A value owns what it holds: copies are deep (an arena text is
// shared instead, which the arena counts), moves take the word and leave none
// behind, and changing a decoded text or growing a decoded container moves it
// to the heap.
//
// This header gives the whole tree: JsonValue here, and JsonString,
// JsonList, JsonTable, JsonMember and JsonUnsupported from their own headers.
// A value, a list and a table hold one another, so including any of
// json_list.h, json_table.h or json_member.h gives all of them; json_string.h
// alone gives a text without the rest.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>  // with <type_traits>, long given to the callers from here
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json/json_string.h"
#include "core/json/json_unsupported.h"

namespace SVCore::Utils {

class JsonList;
class JsonTable;
class JsonTreeBuilder;

// One node: one word. A text, list or table node is that object's own word,
// so AsString(), AsList() and AsTable() answer the node itself. A 64-bit
// integer beyond 56 bits and a double are boxed on the heap. Typed access on
// the wrong kind throws std::bad_variant_access.
class JsonValue {
    using Layout = JsonDetail::JsonWord;
    using ReleaseBatch = JsonDetail::JsonReleaseBatch;

public:
    enum class Kind { None, Bool, Int, Long, Float, Double, String, List, Table, Unsupported };

    JsonValue() noexcept { SetWord(0); }
    JsonValue(std::nullptr_t) noexcept : JsonValue() {}
    JsonValue(bool b) noexcept { SetWord(Layout::BoolWord(b)); }
    JsonValue(int32_t i) noexcept { SetWord(Layout::IntWord(i)); }
    JsonValue(int64_t l) { SetWord(LongWord(l)); }
    JsonValue(float f) noexcept { SetWord(Layout::FloatWord(f)); }
    JsonValue(double d) { SetWord(Box(Layout::DOUBLE_BOX, std::bit_cast<uint64_t>(d))); }
    JsonValue(const char* s) { new (m_b) JsonString(s); }
    JsonValue(const std::string& s) { new (m_b) JsonString(s); }
    JsonValue(std::string_view s) { new (m_b) JsonString(s); }
    JsonValue(const JsonString& s) { new (m_b) JsonString(s); }
    JsonValue(JsonString&& s) noexcept { new (m_b) JsonString(std::move(s)); }
    JsonValue(JsonList l) noexcept;
    JsonValue(JsonTable t) noexcept;
    JsonValue(JsonUnsupported u) { SetWord(Layout::Of(new JsonUnsupported(std::move(u)), Layout::UNSUPPORTED)); }
    // Other integer widths map onto the two integer kinds.
    JsonValue(long long l) : JsonValue(static_cast<int64_t>(l)) {}
    JsonValue(unsigned int u) : JsonValue(static_cast<int64_t>(u)) {}

    JsonValue(const JsonValue& other) { SetWord(CopyOf(other)); }
    // The word is taken as it is (no node holds its own address).
    JsonValue(JsonValue&& other) noexcept {
        SetWord(other.Word());
        other.SetWord(0);
    }
    JsonValue& operator=(const JsonValue& other) {
        if (this != &other) Replace(CopyOf(other));
        return *this;
    }
    JsonValue& operator=(JsonValue&& other) noexcept {
        if (this != &other) {
            const uint64_t w = other.Word();
            other.SetWord(0);
            Replace(w);
        }
        return *this;
    }
    ~JsonValue() {
        if (Word() & Layout::FORM_MASK) Release(Word());
    }

    Kind GetKind() const noexcept {
        static constexpr Kind FORMS[8] = {Kind::None,  Kind::String, Kind::List,        Kind::Table,
                                          Kind::Long,  Kind::Double, Kind::Unsupported, Kind::None};
        static constexpr Kind SCALARS[8] = {Kind::None, Kind::Bool,   Kind::Int,    Kind::Float,
                                            Kind::Long, Kind::String, Kind::String, Kind::String};
        const uint64_t w = Word();
        if (const uint64_t form = w & Layout::FORM_MASK) return FORMS[form];
        const uint64_t s = Layout::ScalarKind(w);
        return s >= Layout::INLINE_TEXT ? Kind::String : SCALARS[s];
    }
    bool IsNone() const noexcept { return Word() == 0; }
    bool IsBool() const noexcept { return GetKind() == Kind::Bool; }
    bool IsInt() const noexcept { return GetKind() == Kind::Int; }
    bool IsLong() const noexcept { return GetKind() == Kind::Long; }
    bool IsFloat() const noexcept { return GetKind() == Kind::Float; }
    bool IsDouble() const noexcept { return GetKind() == Kind::Double; }
    bool IsString() const noexcept { return GetKind() == Kind::String; }
    bool IsList() const noexcept { return (Word() & Layout::FORM_MASK) == Layout::LIST; }
    bool IsTable() const noexcept { return (Word() & Layout::FORM_MASK) == Layout::TABLE; }
    bool IsNumber() const noexcept {
        auto k = GetKind();
        return k == Kind::Int || k == Kind::Long || k == Kind::Float || k == Kind::Double;
    }

    bool AsBool() const {
        Expect(Kind::Bool);
        return Layout::BoolOf(Word());
    }
    int32_t AsInt() const {
        Expect(Kind::Int);
        return Layout::IntOf(Word());
    }
    int64_t AsLong() const {
        const uint64_t w = Word();
        if ((w & Layout::FORM_MASK) == Layout::LONG_BOX) return static_cast<int64_t>(Unbox(w));
        Expect(Kind::Long);
        return Layout::InlineLongOf(w);
    }
    float AsFloat() const {
        Expect(Kind::Float);
        return Layout::FloatOf(Word());
    }
    double AsDouble() const {
        Expect(Kind::Double);
        return std::bit_cast<double>(Unbox(Word()));
    }
    const JsonString& AsString() const { return Object<JsonString>(Kind::String); }
    JsonString& AsString() { return Object<JsonString>(Kind::String); }
    const JsonList& AsList() const;
    JsonList& AsList();
    const JsonTable& AsTable() const;
    JsonTable& AsTable();
    const JsonUnsupported& AsUnsupported() const {
        Expect(Kind::Unsupported);
        return *Layout::Pointer<const JsonUnsupported>(Word());
    }

    // Any numeric kind widened to double; nullopt for other kinds.
    std::optional<double> ToDouble() const;

    // Pointers for "is it a ... and give it to me" checks; nullptr otherwise.
    const JsonTable* GetTable() const noexcept;
    JsonTable* GetTable() noexcept;
    const JsonList* GetList() const noexcept;
    JsonList* GetList() noexcept;
    const JsonString* GetString() const noexcept { return IsString() ? Cast<JsonString>() : nullptr; }

    bool operator==(const JsonValue& other) const;

private:
    friend class JsonList;
    friend class JsonTable;
    friend class JsonTreeBuilder;

    alignas(8) unsigned char m_b[8];

    uint64_t Word() const noexcept {
        uint64_t w;
        std::memcpy(&w, m_b, sizeof w);
        return w;
    }
    void SetWord(uint64_t w) noexcept { std::memcpy(m_b, &w, sizeof w); }
    void Replace(uint64_t w) noexcept {
        const uint64_t old = Word();
        SetWord(w);
        if (old & Layout::FORM_MASK) Release(old);
    }
    void Expect(Kind k) const {
        if (GetKind() != k) throw std::bad_variant_access();
    }
    static uint64_t LongWord(int64_t l) {
        if (Layout::LongIsInline(l)) return Layout::InlineLongWord(l);
        return Box(Layout::LONG_BOX, static_cast<uint64_t>(l));
    }
    static uint64_t Box(uint64_t form, uint64_t bits) {
        void* box = JsonBlockCache::Allocate(sizeof bits);
        std::memcpy(box, &bits, sizeof bits);
        return Layout::Of(box, form);
    }
    static uint64_t Unbox(uint64_t w) noexcept {
        uint64_t bits;
        std::memcpy(&bits, Layout::Pointer(w), sizeof bits);
        return bits;
    }
    template <typename T>
    T* Cast() noexcept {
        return std::launder(reinterpret_cast<T*>(m_b));
    }
    template <typename T>
    const T* Cast() const noexcept {
        return std::launder(reinterpret_cast<const T*>(m_b));
    }
    template <typename T>
    T& Object(Kind k) {
        Expect(k);
        return *Cast<T>();
    }
    template <typename T>
    const T& Object(Kind k) const {
        Expect(k);
        return *Cast<T>();
    }
    // The word of a deep copy (an arena text shared); a scalar is its word.
    static uint64_t CopyOf(const JsonValue& v) {
        const uint64_t w = v.Word();
        return (w & Layout::FORM_MASK) ? CopyOfHeld(v) : w;
    }
    // The word of a deep copy of a value that is not a scalar.
    static uint64_t CopyOfHeld(const JsonValue& v);
    // Releases what a word holds (its form is not a scalar).
    static void Release(uint64_t w) noexcept;
    static void ReleaseInto(uint64_t w, ReleaseBatch& batch) noexcept;
};

static_assert(sizeof(JsonValue) == 8, "a JSON value is one word");

}  // namespace SVCore::Utils

// The containers, now that their element type is complete.
#include "core/json/json_list.h"
#include "core/json/json_member.h"
#include "core/json/json_table.h"

namespace SVCore::Utils {

inline JsonValue::JsonValue(JsonList l) noexcept { new (m_b) JsonList(std::move(l)); }
inline JsonValue::JsonValue(JsonTable t) noexcept { new (m_b) JsonTable(std::move(t)); }

inline const JsonList& JsonValue::AsList() const { return Object<JsonList>(Kind::List); }
inline JsonList& JsonValue::AsList() { return Object<JsonList>(Kind::List); }
inline const JsonTable& JsonValue::AsTable() const { return Object<JsonTable>(Kind::Table); }
inline JsonTable& JsonValue::AsTable() { return Object<JsonTable>(Kind::Table); }
inline const JsonTable* JsonValue::GetTable() const noexcept { return IsTable() ? Cast<JsonTable>() : nullptr; }
inline JsonTable* JsonValue::GetTable() noexcept { return IsTable() ? Cast<JsonTable>() : nullptr; }
inline const JsonList* JsonValue::GetList() const noexcept { return IsList() ? Cast<JsonList>() : nullptr; }
inline JsonList* JsonValue::GetList() noexcept { return IsList() ? Cast<JsonList>() : nullptr; }

inline void JsonValue::Release(uint64_t w) noexcept {
    switch (w & Layout::FORM_MASK) {
        case Layout::TEXT: JsonString::Drop(w); break;
        case Layout::LIST:
        case Layout::TABLE: {
            ReleaseBatch batch;
            ReleaseInto(w, batch);
            break;
        }
        case Layout::LONG_BOX:
        case Layout::DOUBLE_BOX: JsonBlockCache::Release(Layout::Pointer(w), sizeof(uint64_t)); break;
        case Layout::UNSUPPORTED: delete Layout::Pointer<JsonUnsupported>(w); break;
        default: break;
    }
}

inline void JsonValue::ReleaseInto(uint64_t w, ReleaseBatch& batch) noexcept {
    switch (w & Layout::FORM_MASK) {
        case Layout::SCALAR: break;
        case Layout::TEXT: JsonString::DropInto(w, batch); break;
        case Layout::LIST: {
            JsonList list;
            list.m_w = w;
            list.DestroyInto(batch);
            break;
        }
        case Layout::TABLE: {
            JsonTable table;
            table.m_w = w;
            table.DestroyInto(batch);
            break;
        }
        default: Release(w); break;
    }
}

}  // namespace SVCore::Utils
