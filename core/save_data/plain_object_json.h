#pragma once
// The JSON form of plain serialisable objects used for saved lists and
// dictionaries: compact (no blanks), objects as their fields in declaration
// order, texts as JSON strings. Example: {"savedList":["a","b"]}.
//
// Element types convert through PlainJsonTraits<T>; texts, integers, floats and
// bools are provided. A plain object type specialises the traits with
//     static Utils::JsonValue ToJson(const T&);              // a table of its fields
//     static std::optional<T> FromJson(const Utils::JsonValue&);

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace SVCore::SaveData {

class PlainObjectJson {
public:
    // Compact text of the tree; nullopt when it holds a value of no JSON kind.
    static std::optional<std::string> Write(const Utils::JsonValue& value);
    // The tree of a complete JSON text (blanks allowed around tokens); nullopt
    // when the text is not well-formed JSON. Numbers with a fraction or an
    // exponent read as doubles, others as 32-bit integers when they fit, else
    // 64-bit integers.
    static std::optional<Utils::JsonValue> Read(std::string_view text);
};

template <class T>
struct PlainJsonTraits;

template <>
struct PlainJsonTraits<std::string> {
    static Utils::JsonValue ToJson(const std::string& v) { return Utils::JsonValue(v); }
    static std::optional<std::string> FromJson(const Utils::JsonValue& v) {
        if (const auto* s = v.GetString()) return *s;
        return std::nullopt;
    }
};

template <>
struct PlainJsonTraits<int32_t> {
    static Utils::JsonValue ToJson(int32_t v) { return Utils::JsonValue(v); }
    static std::optional<int32_t> FromJson(const Utils::JsonValue& v) {
        if (v.IsInt()) return v.AsInt();
        if (v.IsLong() && v.AsLong() >= std::numeric_limits<int32_t>::min() &&
            v.AsLong() <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(v.AsLong());
        return std::nullopt;
    }
};

template <>
struct PlainJsonTraits<int64_t> {
    static Utils::JsonValue ToJson(int64_t v) { return Utils::JsonValue(v); }
    static std::optional<int64_t> FromJson(const Utils::JsonValue& v) {
        if (v.IsInt()) return v.AsInt();
        if (v.IsLong()) return v.AsLong();
        return std::nullopt;
    }
};

template <>
struct PlainJsonTraits<float> {
    static Utils::JsonValue ToJson(float v) { return Utils::JsonValue(v); }
    static std::optional<float> FromJson(const Utils::JsonValue& v) {
        if (auto d = v.ToDouble()) return static_cast<float>(*d);
        return std::nullopt;
    }
};

template <>
struct PlainJsonTraits<double> {
    static Utils::JsonValue ToJson(double v) { return Utils::JsonValue(v); }
    static std::optional<double> FromJson(const Utils::JsonValue& v) { return v.ToDouble(); }
};

template <>
struct PlainJsonTraits<bool> {
    static Utils::JsonValue ToJson(bool v) { return Utils::JsonValue(v); }
    static std::optional<bool> FromJson(const Utils::JsonValue& v) {
        if (v.IsBool()) return v.AsBool();
        return std::nullopt;
    }
};

}  // namespace SVCore::SaveData
