#pragma once
// A text of the JSON tree (a value or a key): UTF-8 bytes, NUL-terminated,
// one word. Up to 6 bytes are kept in its word; a longer text is one block
// (its length, then the bytes; see detail/json_word.h), on the heap for a text
// made by code, in the document's arena for a decoded one, where a text met
// again is stored once. A copy of an arena text shares it (the arena counts
// the reference); a copy of a heap text copies its block; a move takes the
// word and leaves an empty text. Reads like a std::string (it converts to one
// and to std::string_view).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#define HEIST_JSON_TREE_HEADER
#include "core/json/detail/json_release_batch.h"
#include "core/json/detail/json_word.h"
#undef HEIST_JSON_TREE_HEADER

#include "core/json/json_arena.h"
#include "core/json/json_block_cache.h"

namespace SVCore::Utils {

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
    JsonString(JsonString&& other) noexcept : m_w(std::exchange(other.m_w, Layout::EMPTY_TEXT)) {}
    JsonString& operator=(const JsonString& other) {
        if (this != &other) Replace(CopyOf(other.m_w));
        return *this;
    }
    JsonString& operator=(JsonString&& other) noexcept {
        if (this != &other) Replace(std::exchange(other.m_w, Layout::EMPTY_TEXT));
        return *this;
    }
    JsonString& operator=(std::string_view s) { return Assign(s.data(), s.size()); }
    JsonString& operator=(const std::string& s) { return Assign(s.data(), s.size()); }
    JsonString& operator=(const char* s) { return *this = std::string_view(s); }
    ~JsonString() { Drop(m_w); }

    std::size_t size() const noexcept { return IsBlock() ? Layout::TextSize(m_w) : Layout::InlineTextSize(m_w); }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return m_w == Layout::EMPTY_TEXT; }
    const char* data() const noexcept {
        return IsBlock() ? Layout::TextBytes(m_w) : reinterpret_cast<const char*>(&m_w) + 1;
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
    void clear() noexcept { Replace(Layout::EMPTY_TEXT); }

    // Same bytes; two inline texts (or two shares of one block) compare as words.
    friend bool operator==(const JsonString& a, const JsonString& b) noexcept {
        if (a.m_w == b.m_w) return true;
        if (!a.IsBlock() || !b.IsBlock()) return false;  // an inline text is shorter than any block text
        const std::size_t n = Layout::TextSize(a.m_w);
        return n == Layout::TextSize(b.m_w) && SameBlockBytes(Layout::TextBytes(a.m_w), Layout::TextBytes(b.m_w), n);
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

    using Layout = JsonDetail::JsonWord;
    using ReleaseBatch = JsonDetail::JsonReleaseBatch;

    uint64_t m_w = Layout::EMPTY_TEXT;

    bool IsBlock() const noexcept { return (m_w & Layout::FORM_MASK) == Layout::TEXT; }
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

    static uint64_t Make(const char* s, std::size_t n) {
        if (n <= INLINE_CAPACITY) return Layout::InlineTextWord(s, n);
        if (n > Layout::MAX_COUNT) throw std::length_error("JSON text too long");
        void* block = JsonBlockCache::Allocate(Layout::TextBlockBytes(n));
        Layout::FillText(block, s, n, 0);
        return Layout::Of(block, Layout::TEXT);
    }
    // A copy of a text's word: an arena text is shared, a heap text copied.
    static uint64_t CopyOf(uint64_t w) {
        if ((w & Layout::FORM_MASK) != Layout::TEXT) return w;
        if (Layout::TextInArena(w)) {
            JsonArena::OwnerOf(Layout::Pointer(w))->AddReference();
            return w;
        }
        return Make(Layout::TextBytes(w), Layout::TextSize(w));
    }
    static void DropInto(uint64_t w, ReleaseBatch& batch) noexcept {
        if ((w & Layout::FORM_MASK) == Layout::TEXT)
            batch.Block(Layout::Pointer(w), Layout::TextInArena(w), Layout::TextBlockBytes(Layout::TextSize(w)));
    }
    static void Drop(uint64_t w) noexcept {
        ReleaseBatch batch;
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
    static std::string Concat(std::string_view a, std::string_view b);
};

static_assert(sizeof(JsonString) == 8, "a JSON text is one word");

}  // namespace SVCore::Utils
