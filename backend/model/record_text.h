#pragma once
// A text field of a record: none, or a text. One word wide, where a
// std::optional<std::string> takes five: it holds a JSON value that is none or
// a text, so a text parsed from a decoded answer shares the answer's own text
// storage (the arena counts the share and lives as long as one is held)
// instead of being copied, and a text of up to 6 bytes lives in the word.
// A text set by code is its own copy on the heap.
//
// It answers as std::optional<std::string> did, so callers read it alike:
// has_value(), `if (field)`, *field and field-> (a JsonString, which converts
// to std::string and std::string_view), value(), value_or(), comparisons with
// texts and with none, and a conversion to std::optional<std::string>.
// A held text is read-only; assign a new one to change it.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace SVServer::Requests {

class RecordText {
public:
    RecordText() noexcept = default;
    RecordText(std::nullopt_t) noexcept {}
    RecordText(const char* text) : m_value(std::string_view(text)) {}
    RecordText(std::string_view text) : m_value(text) {}
    RecordText(const std::string& text) : m_value(text) {}
    RecordText(const SVCore::Utils::JsonString& text) : m_value(text) {}
    RecordText(const std::optional<std::string>& text) {
        if (text) m_value = SVCore::Utils::JsonValue(*text);
    }

    bool has_value() const noexcept { return !m_value.IsNone(); }
    explicit operator bool() const noexcept { return has_value(); }
    // Only while has_value().
    const SVCore::Utils::JsonString& operator*() const noexcept { return *m_value.GetString(); }
    const SVCore::Utils::JsonString* operator->() const noexcept { return m_value.GetString(); }
    // Throws std::bad_optional_access when none.
    const SVCore::Utils::JsonString& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    std::string value_or(std::string_view fallback) const {
        return has_value() ? std::string(**this) : std::string(fallback);
    }
    void reset() noexcept { m_value = SVCore::Utils::JsonValue(); }

    std::optional<std::string> ToOptional() const {
        if (!has_value()) return std::nullopt;
        return std::string(**this);
    }
    operator std::optional<std::string>() const { return ToOptional(); }

    // None, or the text (a share of the held one).
    const SVCore::Utils::JsonValue& AsJson() const noexcept { return m_value; }
    // Takes a text value as it is (a decoded text is shared); false for another kind.
    bool Take(const SVCore::Utils::JsonValue& value) {
        if (!value.IsString()) return false;
        m_value = value;
        return true;
    }

    // None equals none only; a text equals the same bytes.
    friend bool operator==(const RecordText& a, const RecordText& b) noexcept {
        if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
        return *a == *b;
    }
    friend bool operator==(const RecordText& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend bool operator==(const RecordText& a, std::string_view b) noexcept { return a.has_value() && *a == b; }
    friend bool operator==(const RecordText& a, const std::string& b) noexcept {
        return a.has_value() && *a == std::string_view(b);
    }
    friend bool operator==(const RecordText& a, const char* b) noexcept {
        return a.has_value() && *a == std::string_view(b);
    }
    friend bool operator==(const RecordText& a, const std::optional<std::string>& b) noexcept {
        if (!b) return !a.has_value();
        return a == *b;
    }

private:
    SVCore::Utils::JsonValue m_value;
};

// The text, or "(none)"; for test messages and logs.
std::ostream& operator<<(std::ostream& os, const RecordText& text);

static_assert(sizeof(RecordText) == 8, "a record's text field is one word");

}  // namespace SVServer::Requests
