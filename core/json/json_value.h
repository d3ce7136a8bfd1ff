#pragma once
// The JSON value tree shared by the save-data codec and the back-end codec:
// none, bool, 32-bit int, 64-bit int, float, double, text, list, table.
// Tables keep insertion order so that written text is deterministic.
//
// A decoded tree's memory is mostly its nodes, so every node is two words: a
// text of up to 15 bytes lives inside its node (keys included), and a longer
// text, a list's elements and a table's members each live in one heap block
// sized when the container is complete (from JsonBlockCache, which reuses
// freed blocks per thread). A value owns what it holds; copies
// are deep, moves take the two words and leave none behind.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json/json_block_cache.h"
#include "core/json/json_key_hash.h"

namespace SVCore::Utils {

// A text of the tree (a value or a key): UTF-8 bytes, NUL-terminated. Up to
// 15 bytes are kept inside its 16 bytes; a longer text is one heap block. Reads
// like a std::string (it converts to one and to std::string_view).
class JsonString {
public:
    using value_type = char;
    using size_type = std::size_t;
    static constexpr std::size_t npos = std::string_view::npos;
    static constexpr std::size_t INLINE_CAPACITY = 15;
    // The last byte tells the form: 15 - size for an inline text (so that a
    // full inline text ends in its NUL), HEAP_TAG for a heap block. A value
    // (JsonValue) keeps its other kinds' tags in the same byte.
    static constexpr unsigned char HEAP_TAG = 0x80;

    JsonString() noexcept { SetEmpty(); }
    JsonString(const char* s) : JsonString(std::string_view(s)) {}
    JsonString(const char* s, std::size_t n) { Init(s, n); }
    // Explicit, so that a choice between a JsonString and a std::string (as in
    // `c ? key : std::string()`) is a std::string.
    explicit JsonString(std::string_view s) { Init(s.data(), s.size()); }
    explicit JsonString(const std::string& s) { Init(s.data(), s.size()); }
    JsonString(const JsonString& other) {
        if (other.IsHeap()) Init(other.HeapData(), other.HeapSize());
        else std::memcpy(m_b, other.m_b, sizeof m_b);
    }
    JsonString(JsonString&& other) noexcept {
        std::memcpy(m_b, other.m_b, sizeof m_b);
        other.SetEmpty();
    }
    JsonString& operator=(const JsonString& other) {
        if (this != &other) Assign(other.data(), other.size());
        return *this;
    }
    JsonString& operator=(JsonString&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(m_b, other.m_b, sizeof m_b);
            other.SetEmpty();
        }
        return *this;
    }
    JsonString& operator=(std::string_view s) { return Assign(s.data(), s.size()); }
    JsonString& operator=(const std::string& s) { return Assign(s.data(), s.size()); }
    JsonString& operator=(const char* s) { return *this = std::string_view(s); }
    ~JsonString() { Release(); }

    std::size_t size() const noexcept { return IsHeap() ? HeapSize() : INLINE_CAPACITY - m_b[15]; }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return m_b[15] == INLINE_CAPACITY; }
    const char* data() const noexcept { return IsHeap() ? HeapData() : reinterpret_cast<const char*>(m_b); }
    const char* c_str() const noexcept { return data(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }

    std::string_view View() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return View(); }
    operator std::string() const { return std::string(data(), size()); }

    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return View().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return View().find(c, pos); }
    std::size_t rfind(std::string_view s, std::size_t pos = npos) const noexcept { return View().rfind(s, pos); }
    std::size_t rfind(char c, std::size_t pos = npos) const noexcept { return View().rfind(c, pos); }
    std::string substr(std::size_t pos = 0, std::size_t n = npos) const { return std::string(View().substr(pos, n)); }
    bool starts_with(std::string_view s) const noexcept { return View().starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return View().ends_with(s); }
    int compare(std::string_view s) const noexcept { return View().compare(s); }

    JsonString& append(std::string_view s);
    JsonString& operator+=(std::string_view s) { return append(s); }
    JsonString& operator+=(char c) { return append(std::string_view(&c, 1)); }
    void push_back(char c) { append(std::string_view(&c, 1)); }
    void clear() noexcept {
        Release();
        SetEmpty();
    }

    // Same bytes; two inline texts compare as two words.
    friend bool operator==(const JsonString& a, const JsonString& b) noexcept {
        if (a.m_b[15] != b.m_b[15]) return false;
        if (!a.IsHeap()) return a.Word(0) == b.Word(0) && a.Word(1) == b.Word(1);
        return a.HeapSize() == b.HeapSize() && std::memcmp(a.HeapData(), b.HeapData(), a.HeapSize()) == 0;
    }
    friend bool operator==(const JsonString& a, std::string_view b) noexcept { return a.View() == b; }
    friend bool operator==(const JsonString& a, const std::string& b) noexcept { return a.View() == std::string_view(b); }
    friend bool operator==(const JsonString& a, const char* b) noexcept { return a.View() == std::string_view(b); }
    friend std::strong_ordering operator<=>(const JsonString& a, const JsonString& b) noexcept {
        return a.View() <=> b.View();
    }
    friend std::strong_ordering operator<=>(const JsonString& a, std::string_view b) noexcept { return a.View() <=> b; }
    friend std::strong_ordering operator<=>(const JsonString& a, const std::string& b) noexcept {
        return a.View() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const JsonString& a, const char* b) noexcept {
        return a.View() <=> std::string_view(b);
    }

    friend std::string operator+(const JsonString& a, std::string_view b) { return Concat(a.View(), b); }
    friend std::string operator+(const JsonString& a, const std::string& b) { return Concat(a.View(), b); }
    friend std::string operator+(const JsonString& a, const char* b) { return Concat(a.View(), b); }
    friend std::string operator+(const JsonString& a, char b) { return Concat(a.View(), std::string_view(&b, 1)); }
    friend std::string operator+(std::string_view a, const JsonString& b) { return Concat(a, b.View()); }
    friend std::string operator+(const std::string& a, const JsonString& b) { return Concat(a, b.View()); }
    friend std::string operator+(std::string&& a, const JsonString& b) { return std::move(a.append(b.View())); }
    friend std::string operator+(const char* a, const JsonString& b) { return Concat(a, b.View()); }
    friend std::string operator+(char a, const JsonString& b) { return Concat(std::string_view(&a, 1), b.View()); }
    friend std::string operator+(const JsonString& a, const JsonString& b) { return Concat(a.View(), b.View()); }
    friend std::ostream& operator<<(std::ostream& os, const JsonString& s) { return os << s.View(); }

private:
    alignas(8) unsigned char m_b[16];

    bool IsHeap() const noexcept { return m_b[15] == HEAP_TAG; }
    uint64_t Word(int i) const noexcept {
        uint64_t w;
        std::memcpy(&w, m_b + 8 * i, 8);
        return w;
    }
    char* HeapData() const noexcept {
        char* p;
        std::memcpy(&p, m_b, sizeof p);
        return p;
    }
    std::size_t HeapSize() const noexcept { return static_cast<std::size_t>(Word(1) & 0x00FFFFFFFFFFFFFFULL); }
    void SetEmpty() noexcept {
        std::memset(m_b, 0, 15);
        m_b[15] = INLINE_CAPACITY;
    }
    // Fills an uninitialised text.
    void Init(const char* s, std::size_t n) {
        if (n <= INLINE_CAPACITY) {
            std::memset(m_b, 0, 16);
            if (n) std::memcpy(m_b, s, n);
            m_b[15] = static_cast<unsigned char>(INLINE_CAPACITY - n);
            return;
        }
        if (n >= (uint64_t{1} << 56)) throw std::length_error("JSON text too long");
        char* p = static_cast<char*>(JsonBlockCache::Allocate(n + 1));
        std::memcpy(p, s, n);
        p[n] = '\0';
        std::memcpy(m_b, &p, sizeof p);
        const uint64_t w = static_cast<uint64_t>(n) | (uint64_t{HEAP_TAG} << 56);
        std::memcpy(m_b + 8, &w, 8);
    }
    void Release() noexcept {
        if (IsHeap()) JsonBlockCache::Release(HeapData(), HeapSize() + 1);
    }
    JsonString& Assign(const char* s, std::size_t n) {
        JsonString copy(s, n);  // s may point into this text
        return *this = std::move(copy);
    }
    static std::string Concat(std::string_view a, std::string_view b) {
        std::string r;
        r.reserve(a.size() + b.size());
        r.append(a).append(b);
        return r;
    }
};

class JsonValue;
struct JsonMember;

// A list of values: vector-like, its elements in one heap block (none while
// empty). The block pointer is the whole object, so a list is one word.
class JsonList {
public:
    using value_type = JsonValue;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = JsonValue&;
    using const_reference = const JsonValue&;
    using iterator = JsonValue*;
    using const_iterator = const JsonValue*;

    JsonList() noexcept = default;
    JsonList(std::initializer_list<JsonValue> items);
    template <std::input_iterator It>
    JsonList(It first, It last);
    JsonList(const JsonList& other);
    JsonList(JsonList&& other) noexcept : m_h(std::exchange(other.m_h, nullptr)) {}
    JsonList& operator=(const JsonList& other);
    JsonList& operator=(JsonList&& other) noexcept;
    ~JsonList();

    std::size_t size() const noexcept { return m_h ? m_h->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept { return m_h ? m_h->capacity : 0; }
    void reserve(std::size_t n);
    void clear() noexcept;
    void resize(std::size_t n);

    void push_back(const JsonValue& v);
    void push_back(JsonValue&& v);
    template <typename... Args>
    JsonValue& emplace_back(Args&&... args);
    void pop_back() noexcept;
    iterator insert(const_iterator pos, JsonValue v);
    iterator erase(const_iterator pos);
    iterator erase(const_iterator first, const_iterator last);

    // Defined after JsonValue: their bodies need the complete element type.
    JsonValue* data() noexcept;
    const JsonValue* data() const noexcept;
    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    JsonValue& operator[](std::size_t i) noexcept;
    const JsonValue& operator[](std::size_t i) const noexcept;
    JsonValue& at(std::size_t i);
    const JsonValue& at(std::size_t i) const;
    JsonValue& front() noexcept;
    const JsonValue& front() const noexcept;
    JsonValue& back() noexcept;
    const JsonValue& back() const noexcept;

    bool operator==(const JsonList& other) const;

private:
    struct Header {
        uint32_t size;
        uint32_t capacity;
    };
    static JsonValue* Items(Header* h) noexcept;
    static const JsonValue* Items(const Header* h) noexcept;
    static Header* Allocate(std::size_t capacity);
    // Bytes of the block of a list with room for `capacity` items.
    static std::size_t BlockBytes(std::size_t capacity) noexcept;
    // A block of at least `n` items holding this list's items (moved), with
    // room for one more; the old block is released.
    void Regrow(std::size_t n);
    void Destroy() noexcept;

    Header* m_h = nullptr;
};

// Insertion-ordered table, its members in one heap block. Small tables are
// searched linearly; larger ones keep a hash index so that decoding a big
// object stays linear. The index's hash is keyed per process (JsonKeyHash), so
// hostile keys cannot be chosen to collide in it. A table is one word.
class JsonTable {
public:
    using Member = JsonMember;
    using iterator = Member*;
    using const_iterator = const Member*;

    JsonTable() noexcept = default;
    JsonTable(std::initializer_list<Member> members);
    JsonTable(const JsonTable& other);
    JsonTable(JsonTable&& other) noexcept : m_h(std::exchange(other.m_h, nullptr)) {}
    JsonTable& operator=(const JsonTable& other);
    JsonTable& operator=(JsonTable&& other) noexcept;
    ~JsonTable();

    // The members moved in, in order; a later member with the key of an
    // earlier one replaces its value in place, as Set does.
    static JsonTable FromMembers(std::span<Member> members);

    // Inserts or replaces; a replaced member keeps its original position.
    JsonValue& Set(std::string_view key, JsonValue value);
    JsonValue* Find(std::string_view key);
    const JsonValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Erase(std::string_view key);
    void Clear() noexcept;
    // Reference to the member, created as none when missing.
    JsonValue& operator[](std::string_view key);

    std::size_t Size() const noexcept { return m_h ? m_h->size : 0; }
    bool Empty() const noexcept { return Size() == 0; }
    void Reserve(std::size_t n);

    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    bool operator==(const JsonTable& other) const;

private:
    static constexpr std::size_t INDEX_THRESHOLD = 16;
    struct Header {
        uint32_t size;
        uint32_t capacity;
        // Open-addressing index over the members for larger tables: index[0]
        // is the slot count (a power of two, at least twice the member count)
        // and the slots follow, each a member position + 1 (0 = empty). Null
        // while the table is small.
        uint32_t* index;
    };
    static Member* Items(Header* h) noexcept;
    static const Member* Items(const Header* h) noexcept;
    static Header* Allocate(std::size_t capacity);
    // Bytes of the block of a table with room for `capacity` members.
    static std::size_t BlockBytes(std::size_t capacity) noexcept;
    void Regrow(std::size_t n);
    void Destroy() noexcept;

    std::ptrdiff_t IndexOf(std::string_view key) const;
    // Position of the key among the first `count` members, by comparison.
    std::ptrdiff_t ScanFor(std::string_view key, std::size_t count) const;
    std::ptrdiff_t ScanFor(const JsonString& key, std::size_t count) const;
    void RebuildIndex(std::size_t forItems);
    // Adds member `item` to the index unless a member with its key is there;
    // answers that member's position, or -1 when the item was added.
    std::ptrdiff_t IndexInsert(std::size_t item);
    std::size_t SlotCount() const noexcept { return m_h && m_h->index ? m_h->index[0] : 0; }
    static std::size_t HashOf(std::string_view s) noexcept { return JsonKeyHash::Of(s); }

    Header* m_h = nullptr;
};

// A value the codecs cannot write (stands for any object outside the JSON kinds,
// e.g. an enumeration boxed by a caller). Encoding a tree that holds one fails.
struct JsonUnsupported {
    std::string typeName;
    bool operator==(const JsonUnsupported&) const = default;
};

// One node: 16 bytes. The last byte is the kind's tag; a text's own last byte
// (JsonString) doubles as it, so a short text needs no room of its own. Typed
// access on the wrong kind throws std::bad_variant_access.
class JsonValue {
public:
    enum class Kind { None, Bool, Int, Long, Float, Double, String, List, Table, Unsupported };

    JsonValue() noexcept { SetScalar(Kind::None, uint64_t{0}); }
    JsonValue(std::nullptr_t) noexcept : JsonValue() {}
    JsonValue(bool b) noexcept { SetScalar(Kind::Bool, b); }
    JsonValue(int32_t i) noexcept { SetScalar(Kind::Int, i); }
    JsonValue(int64_t l) noexcept { SetScalar(Kind::Long, l); }
    JsonValue(float f) noexcept { SetScalar(Kind::Float, f); }
    JsonValue(double d) noexcept { SetScalar(Kind::Double, d); }
    JsonValue(const char* s) { new (m_b) JsonString(s); }
    JsonValue(const std::string& s) { new (m_b) JsonString(s); }
    JsonValue(std::string_view s) { new (m_b) JsonString(s); }
    JsonValue(const JsonString& s) { new (m_b) JsonString(s); }
    JsonValue(JsonString&& s) noexcept { new (m_b) JsonString(std::move(s)); }
    JsonValue(JsonList l) noexcept {
        SetTag(Kind::List);
        new (m_b) JsonList(std::move(l));
    }
    JsonValue(JsonTable t) noexcept {
        SetTag(Kind::Table);
        new (m_b) JsonTable(std::move(t));
    }
    JsonValue(JsonUnsupported u) { SetScalar(Kind::Unsupported, new JsonUnsupported(std::move(u))); }
    // Other integer widths map onto the two integer kinds.
    JsonValue(long long l) noexcept : JsonValue(static_cast<int64_t>(l)) {}
    JsonValue(unsigned int u) noexcept : JsonValue(static_cast<int64_t>(u)) {}

    JsonValue(const JsonValue& other) { CopyFrom(other); }
    // The two words are taken as they are (no node holds its own address).
    JsonValue(JsonValue&& other) noexcept {
        std::memcpy(m_b, other.m_b, sizeof m_b);
        other.SetTag(Kind::None);
    }
    JsonValue& operator=(const JsonValue& other) {
        if (this != &other) {
            JsonValue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    JsonValue& operator=(JsonValue&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(m_b, other.m_b, sizeof m_b);
            other.SetTag(Kind::None);
        }
        return *this;
    }
    ~JsonValue() { Release(); }

    Kind GetKind() const noexcept {
        const unsigned char t = m_b[15];
        return t >= TAG_BASE && t < TAG_BASE + 10 ? static_cast<Kind>(t - TAG_BASE) : Kind::String;
    }
    bool IsNone() const noexcept { return GetKind() == Kind::None; }
    bool IsBool() const noexcept { return GetKind() == Kind::Bool; }
    bool IsInt() const noexcept { return GetKind() == Kind::Int; }
    bool IsLong() const noexcept { return GetKind() == Kind::Long; }
    bool IsFloat() const noexcept { return GetKind() == Kind::Float; }
    bool IsDouble() const noexcept { return GetKind() == Kind::Double; }
    bool IsString() const noexcept { return GetKind() == Kind::String; }
    bool IsList() const noexcept { return GetKind() == Kind::List; }
    bool IsTable() const noexcept { return GetKind() == Kind::Table; }
    bool IsNumber() const noexcept {
        auto k = GetKind();
        return k == Kind::Int || k == Kind::Long || k == Kind::Float || k == Kind::Double;
    }

    bool AsBool() const { return Scalar<bool>(Kind::Bool); }
    int32_t AsInt() const { return Scalar<int32_t>(Kind::Int); }
    int64_t AsLong() const { return Scalar<int64_t>(Kind::Long); }
    float AsFloat() const { return Scalar<float>(Kind::Float); }
    double AsDouble() const { return Scalar<double>(Kind::Double); }
    const JsonString& AsString() const { return Object<JsonString>(Kind::String); }
    JsonString& AsString() { return Object<JsonString>(Kind::String); }
    const JsonList& AsList() const { return Object<JsonList>(Kind::List); }
    JsonList& AsList() { return Object<JsonList>(Kind::List); }
    const JsonTable& AsTable() const { return Object<JsonTable>(Kind::Table); }
    JsonTable& AsTable() { return Object<JsonTable>(Kind::Table); }
    const JsonUnsupported& AsUnsupported() const { return *Scalar<JsonUnsupported*>(Kind::Unsupported); }

    // Any numeric kind widened to double; nullopt for other kinds.
    std::optional<double> ToDouble() const;

    // Pointers for "is it a ... and give it to me" checks; nullptr otherwise.
    const JsonTable* GetTable() const noexcept { return IsTable() ? Cast<JsonTable>() : nullptr; }
    JsonTable* GetTable() noexcept { return IsTable() ? Cast<JsonTable>() : nullptr; }
    const JsonList* GetList() const noexcept { return IsList() ? Cast<JsonList>() : nullptr; }
    JsonList* GetList() noexcept { return IsList() ? Cast<JsonList>() : nullptr; }
    const JsonString* GetString() const noexcept { return IsString() ? Cast<JsonString>() : nullptr; }

    bool operator==(const JsonValue& other) const;

private:
    // Tags of the kinds other than text; a text's tag byte is below 0x40 or
    // JsonString::HEAP_TAG.
    static constexpr unsigned char TAG_BASE = 0x40;

    alignas(8) unsigned char m_b[16];

    // The second word: the kind's tag in its last byte, zeros before it.
    void SetTag(Kind k) noexcept {
        const uint64_t w = static_cast<uint64_t>(TAG_BASE + static_cast<int>(k)) << 56;
        std::memcpy(m_b + 8, &w, 8);
    }
    template <typename T>
    void SetScalar(Kind k, T v) noexcept {
        static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>);
        std::memset(m_b, 0, 8);
        std::memcpy(m_b, &v, sizeof v);
        SetTag(k);
    }
    template <typename T>
    T Scalar(Kind k) const {
        if (GetKind() != k) throw std::bad_variant_access();
        T v;
        std::memcpy(&v, m_b, sizeof v);
        return v;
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
        if (GetKind() != k) throw std::bad_variant_access();
        return *Cast<T>();
    }
    template <typename T>
    const T& Object(Kind k) const {
        if (GetKind() != k) throw std::bad_variant_access();
        return *Cast<T>();
    }
    // Only texts in heap blocks, lists, tables and unsupported values hold
    // anything to release.
    bool Owns() const noexcept {
        const unsigned char t = m_b[15];
        return t == JsonString::HEAP_TAG || t >= TAG_BASE + static_cast<int>(Kind::List);
    }
    void Release() noexcept;
    void CopyFrom(const JsonValue& other);
};

// A table member: its key and value, read as a pair (`first`, `second`, or
// `const auto& [key, value]`).
struct JsonMember {
    JsonString first;
    JsonValue second;

    JsonMember() = default;
    template <typename K, typename V>
        requires std::constructible_from<JsonString, K&&> && std::constructible_from<JsonValue, V&&>
    JsonMember(K&& key, V&& value) : first(std::forward<K>(key)), second(std::forward<V>(value)) {}

    bool operator==(const JsonMember& other) const { return first == other.first && second == other.second; }
};

static_assert(sizeof(JsonString) == 16, "a JSON text is two words");
static_assert(sizeof(JsonValue) == 16, "a JSON value is two words");
static_assert(sizeof(JsonList) == sizeof(void*) && sizeof(JsonTable) == sizeof(void*), "containers are one word");
static_assert(sizeof(JsonTable::Member) == 32, "a table member is four words");

// ---------------------------------------------------------------- JsonString

inline JsonString& JsonString::append(std::string_view s) {
    const std::size_t n = size();
    if (n + s.size() <= INLINE_CAPACITY) {
        std::memmove(m_b + n, s.data(), s.size());
        m_b[15] = static_cast<unsigned char>(INLINE_CAPACITY - n - s.size());
        return *this;
    }
    std::string joined;
    joined.reserve(n + s.size());
    joined.append(View()).append(s);
    return Assign(joined.data(), joined.size());
}

// ---------------------------------------------------------------- JsonValue

inline void JsonValue::Release() noexcept {
    if (!Owns()) return;
    switch (GetKind()) {
        case Kind::String: Cast<JsonString>()->~JsonString(); break;
        case Kind::List: Cast<JsonList>()->~JsonList(); break;
        case Kind::Table: Cast<JsonTable>()->~JsonTable(); break;
        case Kind::Unsupported: {
            JsonUnsupported* u;
            std::memcpy(&u, m_b, sizeof u);
            delete u;
            break;
        }
        default: break;
    }
}

inline void JsonValue::CopyFrom(const JsonValue& other) {
    if (!other.Owns()) {
        std::memcpy(m_b, other.m_b, sizeof m_b);
        return;
    }
    switch (other.GetKind()) {
        case Kind::String: new (m_b) JsonString(*other.Cast<JsonString>()); break;
        case Kind::List:
            SetTag(Kind::List);
            new (m_b) JsonList(*other.Cast<JsonList>());
            break;
        case Kind::Table:
            SetTag(Kind::Table);
            new (m_b) JsonTable(*other.Cast<JsonTable>());
            break;
        default: SetScalar(Kind::Unsupported, new JsonUnsupported(other.AsUnsupported())); break;
    }
}

inline bool JsonValue::operator==(const JsonValue& other) const {
    const Kind k = GetKind();
    if (k != other.GetKind()) return false;
    switch (k) {
        case Kind::None: return true;
        case Kind::Bool: return AsBool() == other.AsBool();
        case Kind::Int: return AsInt() == other.AsInt();
        case Kind::Long: return AsLong() == other.AsLong();
        case Kind::Float: return AsFloat() == other.AsFloat();
        case Kind::Double: return AsDouble() == other.AsDouble();
        case Kind::String: return *Cast<JsonString>() == *other.Cast<JsonString>();
        case Kind::List: return *Cast<JsonList>() == *other.Cast<JsonList>();
        case Kind::Table: return *Cast<JsonTable>() == *other.Cast<JsonTable>();
        case Kind::Unsupported: return AsUnsupported() == other.AsUnsupported();
    }
    return false;
}

inline std::optional<double> JsonValue::ToDouble() const {
    switch (GetKind()) {
        case Kind::Int: return static_cast<double>(AsInt());
        case Kind::Long: return static_cast<double>(AsLong());
        case Kind::Float: return static_cast<double>(AsFloat());
        case Kind::Double: return AsDouble();
        default: return std::nullopt;
    }
}

// ---------------------------------------------------------------- JsonList

inline JsonValue* JsonList::Items(Header* h) noexcept { return reinterpret_cast<JsonValue*>(h + 1); }
inline const JsonValue* JsonList::Items(const Header* h) noexcept { return reinterpret_cast<const JsonValue*>(h + 1); }

inline JsonValue* JsonList::data() noexcept { return m_h ? Items(m_h) : nullptr; }
inline const JsonValue* JsonList::data() const noexcept { return m_h ? Items(m_h) : nullptr; }
inline JsonList::iterator JsonList::begin() noexcept { return data(); }
inline JsonList::iterator JsonList::end() noexcept { return data() + size(); }
inline JsonList::const_iterator JsonList::begin() const noexcept { return data(); }
inline JsonList::const_iterator JsonList::end() const noexcept { return data() + size(); }
inline JsonValue& JsonList::operator[](std::size_t i) noexcept { return data()[i]; }
inline const JsonValue& JsonList::operator[](std::size_t i) const noexcept { return data()[i]; }
inline JsonValue& JsonList::front() noexcept { return data()[0]; }
inline const JsonValue& JsonList::front() const noexcept { return data()[0]; }
inline JsonValue& JsonList::back() noexcept { return data()[size() - 1]; }
inline const JsonValue& JsonList::back() const noexcept { return data()[size() - 1]; }

inline std::size_t JsonList::BlockBytes(std::size_t capacity) noexcept {
    return sizeof(Header) + capacity * sizeof(JsonValue);
}

inline JsonList::Header* JsonList::Allocate(std::size_t capacity) {
    if (capacity > UINT32_MAX) throw std::length_error("JSON list too long");
    auto* h = static_cast<Header*>(JsonBlockCache::Allocate(BlockBytes(capacity)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(capacity);
    return h;
}

inline void JsonList::Regrow(std::size_t n) {
    Header* bigger = Allocate(n);
    if (m_h) {
        JsonValue* from = Items(m_h);
        JsonValue* to = Items(bigger);
        for (uint32_t i = 0; i < m_h->size; ++i) new (to + i) JsonValue(std::move(from[i]));
        bigger->size = m_h->size;
        JsonBlockCache::Release(m_h, BlockBytes(m_h->capacity));  // moved-from items hold nothing
    }
    m_h = bigger;
}

inline void JsonList::Destroy() noexcept {
    if (!m_h) return;
    JsonValue* items = Items(m_h);
    for (uint32_t i = 0; i < m_h->size; ++i) items[i].~JsonValue();
    JsonBlockCache::Release(m_h, BlockBytes(m_h->capacity));
    m_h = nullptr;
}

inline JsonList::JsonList(std::initializer_list<JsonValue> items) : JsonList(items.begin(), items.end()) {}

template <std::input_iterator It>
JsonList::JsonList(It first, It last) {
    if constexpr (std::forward_iterator<It>) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0) return;
        m_h = Allocate(n);
        JsonValue* to = Items(m_h);
        for (; first != last; ++first) {
            new (to + m_h->size) JsonValue(*first);
            ++m_h->size;
        }
    } else {
        for (; first != last; ++first) emplace_back(*first);
    }
}

inline JsonList::JsonList(const JsonList& other) : JsonList(other.begin(), other.end()) {}
inline JsonList& JsonList::operator=(const JsonList& other) {
    if (this != &other) {
        JsonList copy(other);
        *this = std::move(copy);
    }
    return *this;
}
inline JsonList& JsonList::operator=(JsonList&& other) noexcept {
    if (this != &other) {
        Destroy();
        m_h = std::exchange(other.m_h, nullptr);
    }
    return *this;
}
inline JsonList::~JsonList() { Destroy(); }

inline void JsonList::reserve(std::size_t n) {
    if (n > capacity()) Regrow(n);
}
inline void JsonList::clear() noexcept { Destroy(); }
inline void JsonList::resize(std::size_t n) {
    while (size() > n) pop_back();
    if (n > capacity()) Regrow(n);
    while (size() < n) emplace_back();
}

template <typename... Args>
JsonValue& JsonList::emplace_back(Args&&... args) {
    if (size() == capacity()) {
        // Built aside first: an argument may be one of this list's elements.
        JsonValue v(std::forward<Args>(args)...);
        Regrow(capacity() < 4 ? 4 : capacity() * 2);
        JsonValue* slot = new (Items(m_h) + m_h->size) JsonValue(std::move(v));
        ++m_h->size;
        return *slot;
    }
    JsonValue* slot = new (Items(m_h) + m_h->size) JsonValue(std::forward<Args>(args)...);
    ++m_h->size;
    return *slot;
}
inline void JsonList::push_back(const JsonValue& v) { emplace_back(v); }
inline void JsonList::push_back(JsonValue&& v) { emplace_back(std::move(v)); }
inline void JsonList::pop_back() noexcept {
    --m_h->size;
    Items(m_h)[m_h->size].~JsonValue();
}

inline JsonList::iterator JsonList::insert(const_iterator pos, JsonValue v) {
    const auto at = static_cast<std::size_t>(pos - begin());
    emplace_back(std::move(v));
    JsonValue* items = data();
    for (std::size_t i = size() - 1; i > at; --i) std::swap(items[i], items[i - 1]);
    return items + at;
}

inline JsonList::iterator JsonList::erase(const_iterator pos) { return erase(pos, pos + 1); }
inline JsonList::iterator JsonList::erase(const_iterator first, const_iterator last) {
    const auto from = static_cast<std::size_t>(first - begin());
    const auto count = static_cast<std::size_t>(last - first);
    if (count == 0) return begin() + from;
    JsonValue* items = data();
    const std::size_t n = size();
    for (std::size_t i = from; i + count < n; ++i) items[i] = std::move(items[i + count]);
    for (std::size_t i = 0; i < count; ++i) pop_back();
    return begin() + from;
}

inline JsonValue& JsonList::at(std::size_t i) {
    if (i >= size()) throw std::out_of_range("JsonList::at");
    return data()[i];
}
inline const JsonValue& JsonList::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("JsonList::at");
    return data()[i];
}

inline bool JsonList::operator==(const JsonList& other) const {
    const std::size_t n = size();
    if (n != other.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

// ---------------------------------------------------------------- JsonTable

inline JsonTable::Member* JsonTable::Items(Header* h) noexcept { return reinterpret_cast<Member*>(h + 1); }
inline const JsonTable::Member* JsonTable::Items(const Header* h) noexcept {
    return reinterpret_cast<const Member*>(h + 1);
}

inline JsonTable::iterator JsonTable::begin() noexcept { return m_h ? Items(m_h) : nullptr; }
inline JsonTable::iterator JsonTable::end() noexcept { return begin() + Size(); }
inline JsonTable::const_iterator JsonTable::begin() const noexcept { return m_h ? Items(m_h) : nullptr; }
inline JsonTable::const_iterator JsonTable::end() const noexcept { return begin() + Size(); }

inline std::size_t JsonTable::BlockBytes(std::size_t capacity) noexcept {
    return sizeof(Header) + capacity * sizeof(Member);
}

inline JsonTable::Header* JsonTable::Allocate(std::size_t capacity) {
    if (capacity > UINT32_MAX / 2) throw std::length_error("JSON table too long");
    auto* h = static_cast<Header*>(JsonBlockCache::Allocate(BlockBytes(capacity)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(capacity);
    h->index = nullptr;
    return h;
}

inline void JsonTable::Regrow(std::size_t n) {
    Header* bigger = Allocate(n);
    if (m_h) {
        Member* from = Items(m_h);
        Member* to = Items(bigger);
        for (uint32_t i = 0; i < m_h->size; ++i) {
            new (to + i) Member(std::move(from[i]));
            from[i].~Member();
        }
        bigger->size = m_h->size;
        bigger->index = m_h->index;
        JsonBlockCache::Release(m_h, BlockBytes(m_h->capacity));
    }
    m_h = bigger;
}

inline void JsonTable::Destroy() noexcept {
    if (!m_h) return;
    Member* items = Items(m_h);
    for (uint32_t i = 0; i < m_h->size; ++i) items[i].~Member();
    delete[] m_h->index;
    JsonBlockCache::Release(m_h, BlockBytes(m_h->capacity));
    m_h = nullptr;
}

inline JsonTable::JsonTable(std::initializer_list<Member> members) {
    for (const auto& m : members) Set(m.first, m.second);
}
inline JsonTable::JsonTable(const JsonTable& other) {
    const std::size_t n = other.Size();
    if (n == 0) return;
    m_h = Allocate(n);
    const Member* from = Items(other.m_h);
    Member* to = Items(m_h);
    for (std::size_t i = 0; i < n; ++i) {
        new (to + i) Member(from[i]);
        ++m_h->size;
    }
    if (other.m_h->index) RebuildIndex(n);
}
inline JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) {
        JsonTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}
inline JsonTable& JsonTable::operator=(JsonTable&& other) noexcept {
    if (this != &other) {
        Destroy();
        m_h = std::exchange(other.m_h, nullptr);
    }
    return *this;
}
inline JsonTable::~JsonTable() { Destroy(); }

inline void JsonTable::Reserve(std::size_t n) {
    if (n > (m_h ? m_h->capacity : 0)) Regrow(n);
}

inline std::ptrdiff_t JsonTable::ScanFor(std::string_view key, std::size_t count) const {
    const Member* items = m_h ? Items(m_h) : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const JsonString& k = items[i].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

inline std::ptrdiff_t JsonTable::ScanFor(const JsonString& key, std::size_t count) const {
    const Member* items = Items(m_h);
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

inline std::ptrdiff_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_h) return -1;
    if (!m_h->index) return ScanFor(key, m_h->size);
    const std::size_t mask = m_h->index[0] - 1;
    const uint32_t* slots = m_h->index + 1;
    const Member* items = Items(m_h);
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (slot == 0) return -1;
        const JsonString& k = items[slot - 1].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

inline std::ptrdiff_t JsonTable::IndexInsert(std::size_t item) {
    const std::size_t mask = m_h->index[0] - 1;
    uint32_t* slots = m_h->index + 1;
    const Member* items = Items(m_h);
    const JsonString& key = items[item].first;
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (slot == 0) {
            slots[i] = static_cast<uint32_t>(item + 1);
            return -1;
        }
        if (items[slot - 1].first == key) return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

inline void JsonTable::RebuildIndex(std::size_t forItems) {
    std::size_t n = 64;
    while (n < forItems * 2) n *= 2;
    auto* index = new uint32_t[n + 1]();  // zero-filled: every slot empty
    index[0] = static_cast<uint32_t>(n);
    delete[] m_h->index;
    m_h->index = index;
    for (std::size_t i = 0; i < m_h->size; ++i) IndexInsert(i);
}

inline JsonTable JsonTable::FromMembers(std::span<Member> members) {
    JsonTable table;
    if (members.empty()) return table;
    table.m_h = Allocate(members.size());
    if (members.size() > INDEX_THRESHOLD) table.RebuildIndex(members.size());
    Header* h = table.m_h;
    Member* items = Items(h);
    for (Member& m : members) {
        const std::size_t item = h->size;
        new (items + item) Member(std::move(m));
        ++h->size;
        const std::ptrdiff_t earlier = h->index ? table.IndexInsert(item) : table.ScanFor(items[item].first, item);
        if (earlier >= 0) {
            items[static_cast<std::size_t>(earlier)].second = std::move(items[item].second);
            --h->size;
            items[item].~Member();
        }
    }
    return table;
}

inline JsonValue& JsonTable::Set(std::string_view key, JsonValue value) {
    auto idx = IndexOf(key);
    if (idx >= 0) {
        JsonValue& slot = Items(m_h)[static_cast<std::size_t>(idx)].second;
        slot = std::move(value);
        return slot;
    }
    const std::size_t n = Size();
    if (n == (m_h ? m_h->capacity : 0)) Regrow(n < 4 ? 4 : n * 2);
    Member* items = Items(m_h);
    new (items + n) Member(JsonString(key), std::move(value));
    ++m_h->size;
    if (m_h->size > INDEX_THRESHOLD) {
        if (SlotCount() < std::size_t{m_h->size} * 2) RebuildIndex(m_h->size);
        else IndexInsert(n);
    }
    return items[n].second;
}

inline JsonValue* JsonTable::Find(std::string_view key) {
    auto idx = IndexOf(key);
    return idx < 0 ? nullptr : &Items(m_h)[static_cast<std::size_t>(idx)].second;
}
inline const JsonValue* JsonTable::Find(std::string_view key) const {
    auto idx = IndexOf(key);
    return idx < 0 ? nullptr : &Items(m_h)[static_cast<std::size_t>(idx)].second;
}
inline bool JsonTable::Erase(std::string_view key) {
    auto idx = IndexOf(key);
    if (idx < 0) return false;
    Member* items = Items(m_h);
    const std::size_t n = m_h->size;
    for (auto i = static_cast<std::size_t>(idx); i + 1 < n; ++i) items[i] = std::move(items[i + 1]);
    items[n - 1].~Member();
    --m_h->size;
    if (m_h->size > INDEX_THRESHOLD) {
        RebuildIndex(m_h->size);
    } else {
        delete[] m_h->index;
        m_h->index = nullptr;
    }
    return true;
}
inline void JsonTable::Clear() noexcept { Destroy(); }
inline JsonValue& JsonTable::operator[](std::string_view key) {
    if (auto* v = Find(key)) return *v;
    return Set(JsonString(key), JsonValue());
}
inline bool JsonTable::operator==(const JsonTable& other) const {
    const std::size_t n = Size();
    if (n != other.Size()) return false;
    const Member* a = begin();
    const Member* b = other.begin();
    for (std::size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace SVCore::Utils
