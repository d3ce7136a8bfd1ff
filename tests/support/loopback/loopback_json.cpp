/*
 * Converts between JSON text and JsonValue by way of an nlohmann ordered_json tree. Parse builds
 * the tree and FromJson copies it recursively into client values; Write goes the other way through
 * ToJson and then dumps the tree. No state is kept between calls.
 */
#include "tests/support/loopback/loopback_json.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace TestSupport {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using Json = nlohmann::ordered_json;

namespace {

JsonValue FromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return {};
        case Json::value_t::boolean: return JsonValue(j.get<bool>());
        case Json::value_t::number_integer: {
            auto v = j.get<int64_t>();
            // The parser uses this signed kind for negative numbers: -5 is stored in 32 bits,
            // -3000000000 in 64.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return JsonValue(static_cast<int32_t>(v));
            return JsonValue(v);
        }
        case Json::value_t::number_unsigned: {
            auto v = j.get<uint64_t>();
            // Non-negative literals arrive as unsigned. 2147483647 still fits 32 bits, 2147483648
            // takes 64, and values from 2^63 up fall through to a double, which may round them.
            if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return JsonValue(static_cast<int32_t>(v));
            if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return JsonValue(static_cast<int64_t>(v));
            return JsonValue(static_cast<double>(v));
        }
        case Json::value_t::number_float: return JsonValue(j.get<double>());
        case Json::value_t::string: return JsonValue(j.get<std::string>());
        case Json::value_t::array: {
            JsonList list;
            for (const Json& e : j) list.push_back(FromJson(e));
            return JsonValue(std::move(list));
        }
        case Json::value_t::object: {
            JsonTable table;
            for (const auto& [k, v] : j.items()) table.Set(k, FromJson(v));
            return JsonValue(std::move(table));
        }
        default: return {};
    }
}

Json ToJson(const JsonValue& v) {
    switch (v.GetKind()) {
        case JsonValue::Kind::Bool: return v.AsBool();
        case JsonValue::Kind::Int: return v.AsInt();
        case JsonValue::Kind::Long: return v.AsLong();
        // Widening keeps the float's exact value, so 0.1f is written with the digits of the
        // nearest float, not as 0.1.
        case JsonValue::Kind::Float: return static_cast<double>(v.AsFloat());
        case JsonValue::Kind::Double: return v.AsDouble();
        case JsonValue::Kind::String: return v.AsString();
        case JsonValue::Kind::List: {
            Json out = Json::array();
            for (const JsonValue& e : v.AsList()) out.push_back(ToJson(e));
            return out;
        }
        case JsonValue::Kind::Table: {
            Json out = Json::object();
            for (const auto& [k, e] : v.AsTable()) out[k] = ToJson(e);
            return out;
        }
        // Takes the empty value as well as any kind without a case above.
        default: return nullptr;
    }
}

}  // namespace

std::optional<JsonValue> LoopbackJson::Parse(std::string_view text) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // Malformed text yields a discarded value instead of an exception. The valid text "null" is
    // different: it returns an engaged optional holding an empty JsonValue.
    if (parsed.is_discarded()) return std::nullopt;
    return FromJson(parsed);
}

std::string LoopbackJson::Write(const JsonValue& value) {
    // Invalid UTF-8 in a text is replaced rather than thrown on.
    return ToJson(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace TestSupport
