#pragma once
// The JSON value tree shared by the save-data codec and the back-end codec:
// none, bool, 32-bit int, 64-bit int, float, double, text, list, table.
// Tables keep insertion order so that written text is deterministic.
//
// A decoded tree's memory is mostly its nodes, so every node is one word: the
// low three bits tell its form, scalars and texts of up to 6 bytes live in
// the word itself, anything else behind a pointer. A table member is two
// words (its key and its value). A longer text, a list's elements and a
// table's members each live in one block sized when the container is
// complete. Blocks of a tree built by code come from the heap (JsonBlockCache)
// and belong to their node alone; blocks of a decoded tree come from the
// document's JsonArena, where a text met again is stored once, and each node
// pointing into an arena holds a reference to it (see json_arena.h). A value
// owns what it holds: copies are deep (an arena text is shared instead, which
// the arena counts), moves take the word and leave none behind, and changing
// a decoded text or growing a decoded container moves it to the heap.

#include <bit>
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

#include "core/json/json_arena.h"
#include "core/json/json_block_cache.h"
#include "core/json/json_key_hash.h"

namespace SVCore::Utils {

static_assert(std::endian::native == std::endian::little, "inline texts sit in a word's upper bytes");

class JsonTreeBuilder;

// The forms of a node's word, in its low three bits. A scalar keeps its own
// kind in bits 3..7 and its payload in the upper bytes; the other forms are a
// pointer (8-aligned) with the form added.
struct JsonWord {
    static constexpr uint64_t FORM_MASK = 7;
    static constexpr uint64_t SCALAR = 0, TEXT = 1, LIST = 2, TABLE = 3, LONG_BOX = 4, DOUBLE_BOX = 5, UNSUPPORTED = 6;
    // Scalar kinds (bits 3..7); an inline text is INLINE_TEXT + its length.
    static constexpr uint64_t NONE = 0, BOOL = 1, INT = 2, FLOAT = 3, LONG = 4, INLINE_TEXT = 8;
    static constexpr uint64_t EMPTY_TEXT = INLINE_TEXT << 3;
    // Set in a block's size or capacity field when the block lies in an arena.
    static constexpr uint32_t IN_ARENA = 0x80000000u;
    static constexpr uint32_t MAX_COUNT = 0x7FFFFFFFu;

    static uint64_t ScalarKind(uint64_t w) noexcept { return (w & 0xFF) >> 3; }
    template <typename T = void>
    static T* Pointer(uint64_t w) noexcept {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(w & ~FORM_MASK));
    }
    static uint64_t Of(const void* p, uint64_t form) noexcept { return reinterpret_cast<uintptr_t>(p) | form; }
};

// Arena references dropped while a tree is destroyed are counted here and
// given back in one step per arena run, rather than one atomic step per node.
// A container's own reference is added after its contents, so a flush never
// frees an arena whose blocks are still being walked.
class JsonReleaseBatch {
public:
    JsonReleaseBatch() = default;
    JsonReleaseBatch(const JsonReleaseBatch&) = delete;
    JsonReleaseBatch& operator=(const JsonReleaseBatch&) = delete;
    ~JsonReleaseBatch() { Flush(); }
    void Add(JsonArena* arena) noexcept {
        if (arena != m_arena) {
            Flush();
            m_arena = arena;
        }
        ++m_count;
    }
    void Flush() noexcept {
        if (m_arena) m_arena->Release(m_count);
        m_arena = nullptr;
        m_count = 0;
    }
    // Gives back a node's block: a heap block of `heapBytes` at once, an
    // arena block as one reference to its arena.
    void Block(void* block, bool inArena, std::size_t heapBytes) noexcept {
        if (inArena) Add(JsonArena::OwnerOf(block));
        else JsonBlockCache::Release(block, heapBytes);
    }

private:
    JsonArena* m_arena = nullptr;
    std::size_t m_count = 0;
};

// A text of the tree (a value or a key): UTF-8 bytes, NUL-terminated. Up to 6
// bytes are kept in its word; a longer text is one block (its length, then
// the bytes). Reads like a std::string (it converts to one and to
// std::string_view).
class JsonString {
public:
    using value_type = char;
    using size_type = std::size_t;
    static constexpr std::size_t npos = std::string_view::npos;
    static constexpr std::size_t INLINE_CAPACITY = 6;

    JsonString() noexcept = default;
    JsonString(const char* s) : JsonString(std::string_view(s)) {}
    JsonString(const char* s, std::size_t n) : m_w(Make(s, n)) {}
    // Explicit, so that a choice between a JsonString and a std::string (as in
    // `c ? key : std::string()`) is a std::string.
    explicit JsonString(std::string_view s) : m_w(Make(s.data(), s.size())) {}
    explicit JsonString(const std::string& s) : m_w(Make(s.data(), s.size())) {}
    JsonString(const JsonString& other) : m_w(CopyOf(other.m_w)) {}
    JsonString(JsonString&& other) noexcept : m_w(std::exchange(other.m_w, JsonWord::EMPTY_TEXT)) {}
    JsonString& operator=(const JsonString& other) {
        if (this != &other) Replace(CopyOf(other.m_w));
        return *this;
    }
    JsonString& operator=(JsonString&& other) noexcept {
        if (this != &other) Replace(std::exchange(other.m_w, JsonWord::EMPTY_TEXT));
        return *this;
    }
    JsonString& operator=(std::string_view s) { return Assign(s.data(), s.size()); }
    JsonString& operator=(const std::string& s) { return Assign(s.data(), s.size()); }
    JsonString& operator=(const char* s) { return *this = std::string_view(s); }
    ~JsonString() { Drop(m_w); }

    std::size_t size() const noexcept {
        return IsBlock() ? BlockSize(m_w) : JsonWord::ScalarKind(m_w) - JsonWord::INLINE_TEXT;
    }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return m_w == JsonWord::EMPTY_TEXT; }
    const char* data() const noexcept {
        return IsBlock() ? BlockText(m_w) : reinterpret_cast<const char*>(&m_w) + 1;
    }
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
    void clear() noexcept { Replace(JsonWord::EMPTY_TEXT); }

    // Same bytes; two inline texts (or two shares of one block) compare as words.
    friend bool operator==(const JsonString& a, const JsonString& b) noexcept {
        if (a.m_w == b.m_w) return true;
        if (!a.IsBlock() || !b.IsBlock()) return false;  // an inline text is shorter than any block text
        const std::size_t n = BlockSize(a.m_w);
        return n == BlockSize(b.m_w) && SameBlockBytes(BlockText(a.m_w), BlockText(b.m_w), n);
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
    friend class JsonValue;
    friend class JsonList;
    friend class JsonTable;
    friend class JsonTreeBuilder;

    // A text block: its length (with JsonWord::IN_ARENA in an arena) and
    // then its bytes and a NUL.
    static constexpr std::size_t BLOCK_HEADER = 4;

    uint64_t m_w = JsonWord::EMPTY_TEXT;

    bool IsBlock() const noexcept { return (m_w & JsonWord::FORM_MASK) == JsonWord::TEXT; }
    static uint32_t BlockField(uint64_t w) noexcept {
        uint32_t f;
        std::memcpy(&f, JsonWord::Pointer(w), sizeof f);
        return f;
    }
    static std::size_t BlockSize(uint64_t w) noexcept { return BlockField(w) & JsonWord::MAX_COUNT; }
    static const char* BlockText(uint64_t w) noexcept { return JsonWord::Pointer<const char>(w) + BLOCK_HEADER; }
    // Whether two block texts of n > INLINE_CAPACITY bytes are the same, a
    // word at a time (most keys are a word or two long).
    static bool SameBlockBytes(const char* a, const char* b, std::size_t n) noexcept {
        auto word = [](const char* p) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            return w;
        };
        if (n < 8) {
            uint32_t x0, x1, y0, y1;
            std::memcpy(&x0, a, 4);
            std::memcpy(&x1, a + n - 4, 4);
            std::memcpy(&y0, b, 4);
            std::memcpy(&y1, b + n - 4, 4);
            return ((x0 ^ y0) | (x1 ^ y1)) == 0;
        }
        if (n > 32) return std::memcmp(a, b, n) == 0;
        uint64_t diff = word(a + n - 8) ^ word(b + n - 8);
        for (std::size_t i = 0; i + 8 <= n; i += 8) diff |= word(a + i) ^ word(b + i);
        return diff == 0;
    }
    static bool InArena(uint64_t w) noexcept { return (BlockField(w) & JsonWord::IN_ARENA) != 0; }
    static std::size_t BlockBytes(std::size_t n) noexcept { return BLOCK_HEADER + n + 1; }

    // The word of an inline text (n <= INLINE_CAPACITY): zeros after the
    // bytes, so that it is NUL-terminated and compares as a word.
    static uint64_t InlineWord(const char* s, std::size_t n) noexcept {
        uint64_t w = (JsonWord::INLINE_TEXT + n) << 3;
        if (n) std::memcpy(reinterpret_cast<char*>(&w) + 1, s, n);
        return w;
    }
    // Fills a block of BlockBytes(n) bytes.
    static void FillBlock(void* block, const char* s, std::size_t n, uint32_t flags) noexcept {
        const uint32_t field = static_cast<uint32_t>(n) | flags;
        std::memcpy(block, &field, sizeof field);
        char* text = static_cast<char*>(block) + BLOCK_HEADER;
        std::memcpy(text, s, n);
        text[n] = '\0';
    }
    static uint64_t Make(const char* s, std::size_t n) {
        if (n <= INLINE_CAPACITY) return InlineWord(s, n);
        if (n > JsonWord::MAX_COUNT) throw std::length_error("JSON text too long");
        void* block = JsonBlockCache::Allocate(BlockBytes(n));
        FillBlock(block, s, n, 0);
        return JsonWord::Of(block, JsonWord::TEXT);
    }
    // A copy of a text's word: an arena text is shared, a heap text copied.
    static uint64_t CopyOf(uint64_t w) {
        if ((w & JsonWord::FORM_MASK) != JsonWord::TEXT) return w;
        if (InArena(w)) {
            JsonArena::OwnerOf(JsonWord::Pointer(w))->AddReference();
            return w;
        }
        return Make(BlockText(w), BlockSize(w));
    }
    static void DropInto(uint64_t w, JsonReleaseBatch& batch) noexcept {
        if ((w & JsonWord::FORM_MASK) == JsonWord::TEXT)
            batch.Block(JsonWord::Pointer(w), InArena(w), BlockBytes(BlockSize(w)));
    }
    static void Drop(uint64_t w) noexcept {
        JsonReleaseBatch batch;
        DropInto(w, batch);
    }
    void Replace(uint64_t w) noexcept {
        const uint64_t old = m_w;
        m_w = w;
        Drop(old);
    }
    JsonString& Assign(const char* s, std::size_t n) {
        Replace(Make(s, n));  // s may point into this text: it is read before the old word goes
        return *this;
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

// A list of values: vector-like, its elements in one block (none while
// empty). The list is one word.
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
    JsonList(JsonList&& other) noexcept : m_w(std::exchange(other.m_w, JsonWord::LIST)) {}
    JsonList& operator=(const JsonList& other);
    JsonList& operator=(JsonList&& other) noexcept;
    ~JsonList();

    std::size_t size() const noexcept { return H() ? H()->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept { return H() ? H()->capacity & JsonWord::MAX_COUNT : 0; }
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
    friend class JsonValue;
    friend class JsonTreeBuilder;

    struct Header {
        uint32_t size;
        uint32_t capacity;  // with JsonWord::IN_ARENA in an arena
    };
    static JsonValue* Items(Header* h) noexcept;
    static const JsonValue* Items(const Header* h) noexcept;
    static Header* Allocate(std::size_t capacity);
    // Bytes of the block of a list with room for `capacity` items.
    static std::size_t BlockBytes(std::size_t capacity) noexcept;
    // A heap block of at least `n` items holding this list's items (moved);
    // the old block is released.
    void Regrow(std::size_t n);
    void Destroy() noexcept;
    void DestroyInto(JsonReleaseBatch& batch) noexcept;
    static void ReleaseBlock(Header* h, JsonReleaseBatch& batch) noexcept;

    Header* H() const noexcept { return JsonWord::Pointer<Header>(m_w); }
    void SetH(Header* h) noexcept { m_w = JsonWord::Of(h, JsonWord::LIST); }

    uint64_t m_w = JsonWord::LIST;
};

// Insertion-ordered table, its members in one block. Small tables are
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
    JsonTable(JsonTable&& other) noexcept : m_w(std::exchange(other.m_w, JsonWord::TABLE)) {}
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

    std::size_t Size() const noexcept { return H() ? H()->size : 0; }
    bool Empty() const noexcept { return Size() == 0; }
    void Reserve(std::size_t n);

    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    bool operator==(const JsonTable& other) const;

private:
    friend class JsonValue;
    friend class JsonTreeBuilder;

    static constexpr std::size_t INDEX_THRESHOLD = 16;
    // A table block: this header, `capacity` members, and for a capacity over
    // INDEX_THRESHOLD one more word: the open-addressing index over the
    // members, or null until the table holds more than INDEX_THRESHOLD
    // members. index[0] is the slot count (a power of two, at least twice the
    // member count) and the slots follow, each a member position + 1 (0 =
    // empty). The index is a heap array of its own.
    struct Header {
        uint32_t size;
        uint32_t capacity;  // with JsonWord::IN_ARENA in an arena
    };
    static Member* Items(Header* h) noexcept;
    static const Member* Items(const Header* h) noexcept;
    static Header* Allocate(std::size_t capacity);
    static std::size_t CapacityOf(const Header* h) noexcept { return h->capacity & JsonWord::MAX_COUNT; }
    // Bytes of the block of a table with room for `capacity` members.
    static std::size_t BlockBytes(std::size_t capacity) noexcept;
    static uint32_t*& IndexOfBlock(Header* h) noexcept;
    static uint32_t* IndexOfBlock(const Header* h) noexcept;
    uint32_t* Index() const noexcept;
    void Regrow(std::size_t n);
    void Destroy() noexcept;
    void DestroyInto(JsonReleaseBatch& batch) noexcept;
    static void ReleaseBlock(Header* h, JsonReleaseBatch& batch) noexcept;

    std::ptrdiff_t IndexOf(std::string_view key) const;
    // Position of the key among the first `count` members, by comparison.
    std::ptrdiff_t ScanFor(std::string_view key, std::size_t count) const;
    std::ptrdiff_t ScanFor(const JsonString& key, std::size_t count) const;
    void RebuildIndex(std::size_t forItems);
    // Adds member `item` to the index unless a member with its key is there;
    // answers that member's position, or -1 when the item was added.
    std::ptrdiff_t IndexInsert(std::size_t item);
    std::size_t SlotCount() const noexcept {
        const uint32_t* index = Index();
        return index ? index[0] : 0;
    }
    // Places the members moved in (block room for all of them), a later
    // duplicate key replacing an earlier member's value. With `keysByWord`
    // equal keys have equal words (a decoded document's shared keys), so a
    // small table finds repeats without reading the texts.
    void PlaceMembers(std::span<Member> members, bool keysByWord = false);
    static std::size_t HashOf(std::string_view s) noexcept { return JsonKeyHash::Of(s); }

    Header* H() const noexcept { return JsonWord::Pointer<Header>(m_w); }
    void SetH(Header* h) noexcept { m_w = JsonWord::Of(h, JsonWord::TABLE); }

    uint64_t m_w = JsonWord::TABLE;
};

// A value the codecs cannot write (stands for any object outside the JSON kinds,
// e.g. an enumeration boxed by a caller). Encoding a tree that holds one fails.
struct JsonUnsupported {
    std::string typeName;
    bool operator==(const JsonUnsupported&) const = default;
};

// One node: one word (see JsonWord). A text, list or table node is that
// object's own word, so AsString(), AsList() and AsTable() answer the node
// itself. A 64-bit integer beyond 56 bits and a double are boxed on the heap.
// Typed access on the wrong kind throws std::bad_variant_access.
class JsonValue {
public:
    enum class Kind { None, Bool, Int, Long, Float, Double, String, List, Table, Unsupported };

    JsonValue() noexcept { SetWord(0); }
    JsonValue(std::nullptr_t) noexcept : JsonValue() {}
    JsonValue(bool b) noexcept { SetWord(JsonWord::BOOL << 3 | uint64_t{b} << 8); }
    JsonValue(int32_t i) noexcept { SetWord(JsonWord::INT << 3 | uint64_t{static_cast<uint32_t>(i)} << 32); }
    JsonValue(int64_t l) { SetWord(LongWord(l)); }
    JsonValue(float f) noexcept { SetWord(JsonWord::FLOAT << 3 | uint64_t{std::bit_cast<uint32_t>(f)} << 32); }
    JsonValue(double d) { SetWord(Box(JsonWord::DOUBLE_BOX, std::bit_cast<uint64_t>(d))); }
    JsonValue(const char* s) { new (m_b) JsonString(s); }
    JsonValue(const std::string& s) { new (m_b) JsonString(s); }
    JsonValue(std::string_view s) { new (m_b) JsonString(s); }
    JsonValue(const JsonString& s) { new (m_b) JsonString(s); }
    JsonValue(JsonString&& s) noexcept { new (m_b) JsonString(std::move(s)); }
    JsonValue(JsonList l) noexcept { new (m_b) JsonList(std::move(l)); }
    JsonValue(JsonTable t) noexcept { new (m_b) JsonTable(std::move(t)); }
    JsonValue(JsonUnsupported u) {
        SetWord(JsonWord::Of(new JsonUnsupported(std::move(u)), JsonWord::UNSUPPORTED));
    }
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
        if (Word() & JsonWord::FORM_MASK) Release(Word());
    }

    Kind GetKind() const noexcept {
        static constexpr Kind FORMS[8] = {Kind::None,  Kind::String, Kind::List,        Kind::Table,
                                          Kind::Long,  Kind::Double, Kind::Unsupported, Kind::None};
        static constexpr Kind SCALARS[8] = {Kind::None, Kind::Bool,   Kind::Int,    Kind::Float,
                                            Kind::Long, Kind::String, Kind::String, Kind::String};
        const uint64_t w = Word();
        if (const uint64_t form = w & JsonWord::FORM_MASK) return FORMS[form];
        const uint64_t s = JsonWord::ScalarKind(w);
        return s >= JsonWord::INLINE_TEXT ? Kind::String : SCALARS[s];
    }
    bool IsNone() const noexcept { return Word() == 0; }
    bool IsBool() const noexcept { return GetKind() == Kind::Bool; }
    bool IsInt() const noexcept { return GetKind() == Kind::Int; }
    bool IsLong() const noexcept { return GetKind() == Kind::Long; }
    bool IsFloat() const noexcept { return GetKind() == Kind::Float; }
    bool IsDouble() const noexcept { return GetKind() == Kind::Double; }
    bool IsString() const noexcept { return GetKind() == Kind::String; }
    bool IsList() const noexcept { return (Word() & JsonWord::FORM_MASK) == JsonWord::LIST; }
    bool IsTable() const noexcept { return (Word() & JsonWord::FORM_MASK) == JsonWord::TABLE; }
    bool IsNumber() const noexcept {
        auto k = GetKind();
        return k == Kind::Int || k == Kind::Long || k == Kind::Float || k == Kind::Double;
    }

    bool AsBool() const {
        Expect(Kind::Bool);
        return ((Word() >> 8) & 1) != 0;
    }
    int32_t AsInt() const {
        Expect(Kind::Int);
        return static_cast<int32_t>(static_cast<uint32_t>(Word() >> 32));
    }
    int64_t AsLong() const {
        const uint64_t w = Word();
        if ((w & JsonWord::FORM_MASK) == JsonWord::LONG_BOX) return static_cast<int64_t>(Unbox(w));
        Expect(Kind::Long);
        return static_cast<int64_t>(w) >> 8;
    }
    float AsFloat() const {
        Expect(Kind::Float);
        return std::bit_cast<float>(static_cast<uint32_t>(Word() >> 32));
    }
    double AsDouble() const {
        Expect(Kind::Double);
        return std::bit_cast<double>(Unbox(Word()));
    }
    const JsonString& AsString() const { return Object<JsonString>(Kind::String); }
    JsonString& AsString() { return Object<JsonString>(Kind::String); }
    const JsonList& AsList() const { return Object<JsonList>(Kind::List); }
    JsonList& AsList() { return Object<JsonList>(Kind::List); }
    const JsonTable& AsTable() const { return Object<JsonTable>(Kind::Table); }
    JsonTable& AsTable() { return Object<JsonTable>(Kind::Table); }
    const JsonUnsupported& AsUnsupported() const {
        Expect(Kind::Unsupported);
        return *JsonWord::Pointer<const JsonUnsupported>(Word());
    }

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
    friend class JsonList;
    friend class JsonTable;
    friend class JsonTreeBuilder;

    // Integers that fit in 56 bits are kept in the word.
    static constexpr int64_t INLINE_LONG_LIMIT = int64_t{1} << 55;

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
        if (old & JsonWord::FORM_MASK) Release(old);
    }
    void Expect(Kind k) const {
        if (GetKind() != k) throw std::bad_variant_access();
    }
    static uint64_t LongWord(int64_t l) {
        if (l >= -INLINE_LONG_LIMIT && l < INLINE_LONG_LIMIT) return JsonWord::LONG << 3 | static_cast<uint64_t>(l) << 8;
        return Box(JsonWord::LONG_BOX, static_cast<uint64_t>(l));
    }
    static uint64_t Box(uint64_t form, uint64_t bits) {
        void* box = JsonBlockCache::Allocate(sizeof bits);
        std::memcpy(box, &bits, sizeof bits);
        return JsonWord::Of(box, form);
    }
    static uint64_t Unbox(uint64_t w) noexcept {
        uint64_t bits;
        std::memcpy(&bits, JsonWord::Pointer(w), sizeof bits);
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
    // The word of a deep copy (an arena text shared).
    static uint64_t CopyOf(const JsonValue& v);
    // Releases what a word holds (its form is not a scalar).
    static void Release(uint64_t w) noexcept;
    static void ReleaseInto(uint64_t w, JsonReleaseBatch& batch) noexcept;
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

static_assert(sizeof(JsonString) == 8, "a JSON text is one word");
static_assert(sizeof(JsonValue) == 8, "a JSON value is one word");
static_assert(sizeof(JsonList) == 8 && sizeof(JsonTable) == 8, "containers are one word");
static_assert(sizeof(JsonTable::Member) == 16, "a table member is two words");

// ---------------------------------------------------------------- JsonString

inline JsonString& JsonString::append(std::string_view s) {
    const std::size_t n = size();
    if (n + s.size() <= INLINE_CAPACITY) {
        if (!s.empty()) {
            uint64_t w = m_w;
            std::memcpy(reinterpret_cast<char*>(&w) + 1 + n, s.data(), s.size());
            w = (w & ~uint64_t{0xFF}) | (JsonWord::INLINE_TEXT + n + s.size()) << 3;
            m_w = w;
        }
        return *this;
    }
    if (n + s.size() > JsonWord::MAX_COUNT) throw std::length_error("JSON text too long");
    void* block = JsonBlockCache::Allocate(BlockBytes(n + s.size()));
    const uint32_t field = static_cast<uint32_t>(n + s.size());
    std::memcpy(block, &field, sizeof field);
    char* text = static_cast<char*>(block) + BLOCK_HEADER;
    std::memcpy(text, data(), n);
    std::memcpy(text + n, s.data(), s.size());  // s may be this text's own bytes: still in place
    text[n + s.size()] = '\0';
    Replace(JsonWord::Of(block, JsonWord::TEXT));
    return *this;
}

// ---------------------------------------------------------------- JsonValue

inline uint64_t JsonValue::CopyOf(const JsonValue& v) {
    const uint64_t w = v.Word();
    switch (w & JsonWord::FORM_MASK) {
        case JsonWord::SCALAR: return w;
        case JsonWord::TEXT: return JsonString::CopyOf(w);
        case JsonWord::LIST: {
            JsonList copy(*v.Cast<JsonList>());
            return std::exchange(copy.m_w, JsonWord::LIST);
        }
        case JsonWord::TABLE: {
            JsonTable copy(*v.Cast<JsonTable>());
            return std::exchange(copy.m_w, JsonWord::TABLE);
        }
        case JsonWord::LONG_BOX:
        case JsonWord::DOUBLE_BOX: return Box(w & JsonWord::FORM_MASK, Unbox(w));
        default: return JsonWord::Of(new JsonUnsupported(*JsonWord::Pointer<const JsonUnsupported>(w)),
                                     JsonWord::UNSUPPORTED);
    }
}

inline void JsonValue::Release(uint64_t w) noexcept {
    switch (w & JsonWord::FORM_MASK) {
        case JsonWord::TEXT: JsonString::Drop(w); break;
        case JsonWord::LIST:
        case JsonWord::TABLE: {
            JsonReleaseBatch batch;
            ReleaseInto(w, batch);
            break;
        }
        case JsonWord::LONG_BOX:
        case JsonWord::DOUBLE_BOX: JsonBlockCache::Release(JsonWord::Pointer(w), sizeof(uint64_t)); break;
        case JsonWord::UNSUPPORTED: delete JsonWord::Pointer<JsonUnsupported>(w); break;
        default: break;
    }
}

inline void JsonValue::ReleaseInto(uint64_t w, JsonReleaseBatch& batch) noexcept {
    switch (w & JsonWord::FORM_MASK) {
        case JsonWord::SCALAR: break;
        case JsonWord::TEXT: JsonString::DropInto(w, batch); break;
        case JsonWord::LIST: {
            JsonList list;
            list.m_w = w;
            list.DestroyInto(batch);
            break;
        }
        case JsonWord::TABLE: {
            JsonTable table;
            table.m_w = w;
            table.DestroyInto(batch);
            break;
        }
        default: Release(w); break;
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

inline JsonValue* JsonList::data() noexcept { return H() ? Items(H()) : nullptr; }
inline const JsonValue* JsonList::data() const noexcept { return H() ? Items(H()) : nullptr; }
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
    if (capacity > JsonWord::MAX_COUNT) throw std::length_error("JSON list too long");
    auto* h = static_cast<Header*>(JsonBlockCache::Allocate(BlockBytes(capacity)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(capacity);
    return h;
}

inline void JsonList::ReleaseBlock(Header* h, JsonReleaseBatch& batch) noexcept {
    batch.Block(h, (h->capacity & JsonWord::IN_ARENA) != 0, BlockBytes(h->capacity));
}

inline void JsonList::Regrow(std::size_t n) {
    Header* bigger = Allocate(n);
    if (Header* h = H()) {
        // Items move as their words: the old block is released without them.
        std::memcpy(static_cast<void*>(Items(bigger)), Items(h), h->size * sizeof(JsonValue));
        bigger->size = h->size;
        SetH(bigger);
        JsonReleaseBatch batch;
        ReleaseBlock(h, batch);
        return;
    }
    SetH(bigger);
}

inline void JsonList::DestroyInto(JsonReleaseBatch& batch) noexcept {
    Header* h = H();
    if (!h) return;
    JsonValue* items = Items(h);
    for (uint32_t i = 0; i < h->size; ++i) {
        const uint64_t w = items[i].Word();
        if (w & JsonWord::FORM_MASK) JsonValue::ReleaseInto(w, batch);
    }
    m_w = JsonWord::LIST;
    ReleaseBlock(h, batch);
}

inline void JsonList::Destroy() noexcept {
    if (!H()) return;
    JsonReleaseBatch batch;
    DestroyInto(batch);
}

inline JsonList::JsonList(std::initializer_list<JsonValue> items) : JsonList(items.begin(), items.end()) {}

template <std::input_iterator It>
JsonList::JsonList(It first, It last) {
    if constexpr (std::forward_iterator<It>) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0) return;
        SetH(Allocate(n));
        Header* h = H();
        JsonValue* to = Items(h);
        for (; first != last; ++first) {
            new (to + h->size) JsonValue(*first);
            ++h->size;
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
        const uint64_t w = std::exchange(other.m_w, JsonWord::LIST);  // `other` may lie in this list
        Destroy();
        m_w = w;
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
        Header* h = H();
        JsonValue* slot = new (Items(h) + h->size) JsonValue(std::move(v));
        ++h->size;
        return *slot;
    }
    Header* h = H();
    JsonValue* slot = new (Items(h) + h->size) JsonValue(std::forward<Args>(args)...);
    ++h->size;
    return *slot;
}
inline void JsonList::push_back(const JsonValue& v) { emplace_back(v); }
inline void JsonList::push_back(JsonValue&& v) { emplace_back(std::move(v)); }
inline void JsonList::pop_back() noexcept {
    Header* h = H();
    --h->size;
    Items(h)[h->size].~JsonValue();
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

inline JsonTable::iterator JsonTable::begin() noexcept { return H() ? Items(H()) : nullptr; }
inline JsonTable::iterator JsonTable::end() noexcept { return begin() + Size(); }
inline JsonTable::const_iterator JsonTable::begin() const noexcept { return H() ? Items(H()) : nullptr; }
inline JsonTable::const_iterator JsonTable::end() const noexcept { return begin() + Size(); }

inline std::size_t JsonTable::BlockBytes(std::size_t capacity) noexcept {
    return sizeof(Header) + capacity * sizeof(Member) + (capacity > INDEX_THRESHOLD ? sizeof(uint32_t*) : 0);
}

inline uint32_t*& JsonTable::IndexOfBlock(Header* h) noexcept {
    return *reinterpret_cast<uint32_t**>(Items(h) + CapacityOf(h));
}
inline uint32_t* JsonTable::IndexOfBlock(const Header* h) noexcept {
    return CapacityOf(h) > INDEX_THRESHOLD ? *reinterpret_cast<uint32_t* const*>(Items(h) + CapacityOf(h)) : nullptr;
}
inline uint32_t* JsonTable::Index() const noexcept { return H() ? IndexOfBlock(static_cast<const Header*>(H())) : nullptr; }

inline JsonTable::Header* JsonTable::Allocate(std::size_t capacity) {
    if (capacity > UINT32_MAX / 4) throw std::length_error("JSON table too long");
    auto* h = static_cast<Header*>(JsonBlockCache::Allocate(BlockBytes(capacity)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(capacity);
    if (capacity > INDEX_THRESHOLD) IndexOfBlock(h) = nullptr;
    return h;
}

inline void JsonTable::ReleaseBlock(Header* h, JsonReleaseBatch& batch) noexcept {
    delete[] IndexOfBlock(static_cast<const Header*>(h));
    batch.Block(h, (h->capacity & JsonWord::IN_ARENA) != 0, BlockBytes(h->capacity));
}

inline void JsonTable::Regrow(std::size_t n) {
    Header* bigger = Allocate(n);
    if (Header* h = H()) {
        // Members move as their words; the index moves over as it is.
        std::memcpy(static_cast<void*>(Items(bigger)), Items(h), h->size * sizeof(Member));
        bigger->size = h->size;
        uint32_t* index = IndexOfBlock(static_cast<const Header*>(h));
        if (CapacityOf(h) > INDEX_THRESHOLD) IndexOfBlock(h) = nullptr;
        if (index && n > INDEX_THRESHOLD) IndexOfBlock(bigger) = index;
        else delete[] index;
        SetH(bigger);
        JsonReleaseBatch batch;
        ReleaseBlock(h, batch);
        return;
    }
    SetH(bigger);
}

inline void JsonTable::DestroyInto(JsonReleaseBatch& batch) noexcept {
    Header* h = H();
    if (!h) return;
    Member* items = Items(h);
    for (uint32_t i = 0; i < h->size; ++i) {
        JsonString::DropInto(items[i].first.m_w, batch);
        const uint64_t w = items[i].second.Word();
        if (w & JsonWord::FORM_MASK) JsonValue::ReleaseInto(w, batch);
    }
    m_w = JsonWord::TABLE;
    ReleaseBlock(h, batch);
}

inline void JsonTable::Destroy() noexcept {
    if (!H()) return;
    JsonReleaseBatch batch;
    DestroyInto(batch);
}

inline JsonTable::JsonTable(std::initializer_list<Member> members) {
    for (const auto& m : members) Set(m.first, m.second);
}
inline JsonTable::JsonTable(const JsonTable& other) {
    const std::size_t n = other.Size();
    if (n == 0) return;
    SetH(Allocate(n));
    Header* h = H();
    const Member* from = Items(other.H());
    Member* to = Items(h);
    for (std::size_t i = 0; i < n; ++i) {
        new (to + i) Member(from[i]);
        ++h->size;
    }
    if (other.Index()) RebuildIndex(n);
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
        const uint64_t w = std::exchange(other.m_w, JsonWord::TABLE);  // `other` may lie in this table
        Destroy();
        m_w = w;
    }
    return *this;
}
inline JsonTable::~JsonTable() { Destroy(); }

inline void JsonTable::Reserve(std::size_t n) {
    if (n > (H() ? CapacityOf(H()) : 0)) Regrow(n);
}

inline std::ptrdiff_t JsonTable::ScanFor(std::string_view key, std::size_t count) const {
    const Member* items = H() ? Items(H()) : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const JsonString& k = items[i].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

inline std::ptrdiff_t JsonTable::ScanFor(const JsonString& key, std::size_t count) const {
    const Member* items = Items(H());
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

inline std::ptrdiff_t JsonTable::IndexOf(std::string_view key) const {
    const Header* h = H();
    if (!h) return -1;
    const uint32_t* index = IndexOfBlock(h);
    if (!index) return ScanFor(key, h->size);
    const std::size_t mask = index[0] - 1;
    const uint32_t* slots = index + 1;
    const Member* items = Items(h);
    for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (slot == 0) return -1;
        const JsonString& k = items[slot - 1].first;
        if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0)
            return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

inline std::ptrdiff_t JsonTable::IndexInsert(std::size_t item) {
    uint32_t* index = IndexOfBlock(H());
    const std::size_t mask = index[0] - 1;
    uint32_t* slots = index + 1;
    const Member* items = Items(H());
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
    uint32_t*& slot = IndexOfBlock(H());
    delete[] slot;
    slot = index;
    for (std::size_t i = 0; i < H()->size; ++i) IndexInsert(i);
}

inline void JsonTable::PlaceMembers(std::span<Member> members, bool keysByWord) {
    Header* h = H();
    if (members.size() > INDEX_THRESHOLD) RebuildIndex(members.size());
    const bool indexed = IndexOfBlock(static_cast<const Header*>(h)) != nullptr;
    Member* items = Items(h);
    for (Member& m : members) {
        const std::size_t item = h->size;
        new (items + item) Member(std::move(m));
        ++h->size;
        std::ptrdiff_t earlier = -1;
        if (indexed) {
            earlier = IndexInsert(item);
        } else if (keysByWord) {
            const uint64_t key = items[item].first.m_w;
            for (std::size_t i = 0; i < item; ++i)
                if (items[i].first.m_w == key) {
                    earlier = static_cast<std::ptrdiff_t>(i);
                    break;
                }
        } else {
            earlier = ScanFor(items[item].first, item);
        }
        if (earlier >= 0) {
            items[static_cast<std::size_t>(earlier)].second = std::move(items[item].second);
            --h->size;
            items[item].~Member();
        }
    }
    // Repeated keys may leave a table small enough to go without its index
    // (a table has one exactly while it holds more than INDEX_THRESHOLD members).
    if (indexed && h->size <= INDEX_THRESHOLD) {
        uint32_t*& index = IndexOfBlock(h);
        delete[] index;
        index = nullptr;
    }
}

inline JsonTable JsonTable::FromMembers(std::span<Member> members) {
    JsonTable table;
    if (members.empty()) return table;
    table.SetH(Allocate(members.size()));
    table.PlaceMembers(members);
    return table;
}

inline JsonValue& JsonTable::Set(std::string_view key, JsonValue value) {
    auto idx = IndexOf(key);
    if (idx >= 0) {
        JsonValue& slot = Items(H())[static_cast<std::size_t>(idx)].second;
        slot = std::move(value);
        return slot;
    }
    JsonString name(key);  // before growing: the key may be a text inside this table
    const std::size_t n = Size();
    if (n == (H() ? CapacityOf(H()) : 0)) Regrow(n < 4 ? 4 : n * 2);
    Header* h = H();
    Member* items = Items(h);
    new (items + n) Member(std::move(name), std::move(value));
    ++h->size;
    if (h->size > INDEX_THRESHOLD) {
        if (SlotCount() < std::size_t{h->size} * 2) RebuildIndex(h->size);
        else IndexInsert(n);
    }
    return items[n].second;
}

inline JsonValue* JsonTable::Find(std::string_view key) {
    auto idx = IndexOf(key);
    return idx < 0 ? nullptr : &Items(H())[static_cast<std::size_t>(idx)].second;
}
inline const JsonValue* JsonTable::Find(std::string_view key) const {
    auto idx = IndexOf(key);
    return idx < 0 ? nullptr : &Items(H())[static_cast<std::size_t>(idx)].second;
}
inline bool JsonTable::Erase(std::string_view key) {
    auto idx = IndexOf(key);
    if (idx < 0) return false;
    Header* h = H();
    Member* items = Items(h);
    const std::size_t n = h->size;
    for (auto i = static_cast<std::size_t>(idx); i + 1 < n; ++i) items[i] = std::move(items[i + 1]);
    items[n - 1].~Member();
    --h->size;
    if (h->size > INDEX_THRESHOLD) {
        RebuildIndex(h->size);
    } else if (CapacityOf(h) > INDEX_THRESHOLD) {
        uint32_t*& index = IndexOfBlock(h);
        delete[] index;
        index = nullptr;
    }
    return true;
}
inline void JsonTable::Clear() noexcept { Destroy(); }
inline JsonValue& JsonTable::operator[](std::string_view key) {
    if (auto* v = Find(key)) return *v;
    return Set(key, JsonValue());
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
