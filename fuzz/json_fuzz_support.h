#pragma once
// What the JSON fuzz targets share: the two codecs' read rules side by side,
// a check that aborts with a message (libFuzzer then keeps the input), and the
// number rules a round trip through text follows.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "backend/model/json.h"
#include "core/json/json_codec.h"
#include "core/json/json_serializer.h"
#include "core/json/json_value.h"

namespace FuzzJson {

using SVCore::Utils::JsonCodec;
using SVCore::Utils::JsonReadRules;
using SVCore::Utils::JsonValue;

struct Codec {
    const char* name;
    const JsonReadRules& rules;
};

inline const Codec* Codecs(std::size_t& count) {
    static const Codec codecs[] = {{"core", SVCore::Utils::JsonSerializer::ReadRules()}, {"backend", JSON::ReadRules()}};
    count = std::size(codecs);
    return codecs;
}

[[noreturn]] inline void Fail(const char* codec, const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s codec: %s\n%.*s\n", codec, what, static_cast<int>(std::min<std::size_t>(detail.size(), 2000)),
                 detail.data());
    std::abort();
}

inline std::string Encoded(const Codec& codec, const JsonValue& value, bool pretty = false) {
    auto text = JsonCodec::Encode(value, pretty);
    if (!text) Fail(codec.name, "a decoded tree does not encode");
    return *text;
}

// True when the tree holds a number whose written form has an exponent but no
// ".": the writer's general format produces it ("1E+16") and neither reader
// takes it, so such a text does not read back.
inline bool HasBareExponent(const JsonValue& v) {
    if (const auto* t = v.GetTable()) {
        for (const auto& [key, value] : *t)
            if (HasBareExponent(value)) return true;
        return false;
    }
    if (const auto* l = v.GetList()) {
        for (const auto& e : *l)
            if (HasBareExponent(e)) return true;
        return false;
    }
    if (!v.IsNumber() || v.IsInt()) return false;
    std::string text;
    JsonCodec::AppendNumber(*v.ToDouble(), text);
    return text.find('E') != std::string::npos && text.find('.') == std::string::npos;
}

// The tree `after` is what `before` becomes when written and read back: the
// same structure, texts and keys; numbers keep their value, except that a
// 64-bit integer of more than 15 digits is written with 15 significant digits
// and reads back as a 32-bit float, and a whole float may read back as an integer.
inline bool SameUnderNumberRules(const JsonValue& before, const JsonValue& after) {
    if (before.IsNumber() && after.IsNumber()) {
        const double a = *before.ToDouble(), b = *after.ToDouble();
        if (before.IsLong() && std::fabs(a) >= 1e15) return std::fabs(a - b) <= std::fabs(a) * 1e-7;
        return a == b;
    }
    if (before.GetKind() != after.GetKind()) return false;
    if (const auto* t = before.GetTable()) {
        const auto& u = after.AsTable();
        if (t->Size() != u.Size()) return false;
        auto it = u.begin();
        for (const auto& [key, value] : *t) {
            if (key != it->first || !SameUnderNumberRules(value, it->second)) return false;
            ++it;
        }
        return true;
    }
    if (const auto* l = before.GetList()) {
        const auto& m = after.AsList();
        if (l->size() != m.size()) return false;
        for (std::size_t i = 0; i < l->size(); ++i)
            if (!SameUnderNumberRules((*l)[i], m[i])) return false;
        return true;
    }
    return before == after;
}

}  // namespace FuzzJson
