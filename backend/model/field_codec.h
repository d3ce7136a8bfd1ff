#pragma once
// How each C++ field type of a record is read from and written to JSON.
//
// Field types and their kinds:
//   Requests::RecordText                text (none until set), one word that
//                                       shares a decoded answer's text
//   std::optional<std::string>          text (none until set)
//   bool, int32_t, int64_t, float       bool, 32-bit int, 64-bit int, float
//   double                              64-bit float (amounts such as prices)
//   std::optional<JsonTable>            raw JSON object (SVCore::Utils)
//   std::shared_ptr<R>                  nested record of class R
//   std::optional<std::vector<X>>       array of X (none until set)
//   std::map<std::string, V>            map from text to V (empty stands for none)
// Array elements X: std::string, bool, the number types, std::shared_ptr<R> or
// std::vector<Y> (an inner array). Map values V: the same, or another map.
//
// Each codec offers the steps of a parse at three places: a field (the member
// is present and not null), an array element and a map value; and the writes:
// the full or uploadable form and the stored form.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend/model/field_type.h"
#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "core/json/json_value.h"

namespace SVServer::Server {

// Primary template left undefined: a type without a codec cannot be mapped.
template <class T>
struct FieldCodec;

namespace FieldCodecDetail {

inline const SVCore::Utils::JsonTable& EmptyTable() {
    static const SVCore::Utils::JsonTable empty;
    return empty;
}
inline const SVCore::Utils::JsonList& EmptyList() {
    static const SVCore::Utils::JsonList empty;
    return empty;
}
// A member taken as a JSON object or array; another kind counts as empty.
inline const SVCore::Utils::JsonTable& AsTable(const SVCore::Utils::JsonValue& value) {
    const SVCore::Utils::JsonTable* table = value.GetTable();
    return table ? *table : EmptyTable();
}
inline const SVCore::Utils::JsonList& AsList(const SVCore::Utils::JsonValue& value) {
    const SVCore::Utils::JsonList* list = value.GetList();
    return list ? *list : EmptyList();
}

template <FieldKind K>
const FieldType& ScalarType() {
    static const FieldType type{K};
    return type;
}

// Shared steps of the scalar kinds; `Derived` supplies KIND, TakeExact (the value when
// its kind is exactly the field's) and ToJson.
template <class T, class Derived>
struct ScalarSteps {
    static constexpr bool IS_FIELD = true;
    static const FieldType& Type() { return ScalarType<Derived::KIND>(); }
    static void Prepare() {}

    // The value itself when its kind is the field's, otherwise its conversion.
    static bool Read(const SVCore::Utils::JsonValue& value, T& out) {
        if (Derived::TakeExact(value, out)) return true;
        SVCore::Utils::JsonValue converted;
        if (!Requests::ServerObjectBase::TryToCast(Derived::KIND, value, converted)) return false;
        return Derived::TakeExact(converted, out);
    }
    // A failed conversion keeps the field's value.
    static void ParseField(T& field, const SVCore::Utils::JsonValue& value, bool) {
        T parsed{};
        if (Read(value, parsed)) field = std::move(parsed);
    }
    // A failed conversion leaves the element at its default.
    static bool ParseElement(const SVCore::Utils::JsonValue& value, bool, T& out) {
        out = T{};
        Read(value, out);
        return true;
    }
    // A null or unconvertible value adds no entry.
    static bool ParseMapValue(const SVCore::Utils::JsonValue& value, T& slot) {
        if (value.IsNone()) return false;
        T parsed{};
        if (!Read(value, parsed)) return false;
        slot = std::move(parsed);
        return true;
    }
    static SVCore::Utils::JsonValue Write(const T& field, bool) { return Derived::ToJson(field); }
    static SVCore::Utils::JsonValue WriteElement(const T& field, bool) { return Derived::ToJson(field); }
    static SVCore::Utils::JsonValue Store(const T& field) { return Derived::ToJson(field); }
    static void Load(T& field, const SVCore::Utils::JsonValue& value) {
        if (value.IsNone()) {
            if constexpr (requires { field.reset(); }) field.reset();  // an optional: no empty one to move in
            else field = T{};
            return;
        }
        ParseField(field, value, false);
    }
};

}  // namespace FieldCodecDetail

template <>
struct FieldCodec<bool> : FieldCodecDetail::ScalarSteps<bool, FieldCodec<bool>> {
    static constexpr FieldKind KIND = FieldKind::Bool;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, bool& out) {
        if (!v.IsBool()) return false;
        out = v.AsBool();
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(bool v) { return SVCore::Utils::JsonValue(v); }
};

template <>
struct FieldCodec<int32_t> : FieldCodecDetail::ScalarSteps<int32_t, FieldCodec<int32_t>> {
    static constexpr FieldKind KIND = FieldKind::Int;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, int32_t& out) {
        if (!v.IsInt()) return false;
        out = v.AsInt();
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(int32_t v) { return SVCore::Utils::JsonValue(v); }
};

template <>
struct FieldCodec<int64_t> : FieldCodecDetail::ScalarSteps<int64_t, FieldCodec<int64_t>> {
    static constexpr FieldKind KIND = FieldKind::Long;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, int64_t& out) {
        if (!v.IsLong()) return false;
        out = v.AsLong();
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(int64_t v) { return SVCore::Utils::JsonValue(v); }
};

template <>
struct FieldCodec<float> : FieldCodecDetail::ScalarSteps<float, FieldCodec<float>> {
    static constexpr FieldKind KIND = FieldKind::Float;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, float& out) {
        if (!v.IsFloat()) return false;
        out = v.AsFloat();
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(float v) { return SVCore::Utils::JsonValue(v); }
};

// Any number widens to it; a text does not convert.
template <>
struct FieldCodec<double> : FieldCodecDetail::ScalarSteps<double, FieldCodec<double>> {
    static constexpr FieldKind KIND = FieldKind::Double;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, double& out) {
        const std::optional<double> number = v.ToDouble();
        if (!number) return false;
        out = *number;
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(double v) { return SVCore::Utils::JsonValue(v); }
};

// Text as an array element or map value: an element that cannot be read stays "".
template <>
struct FieldCodec<std::string> : FieldCodecDetail::ScalarSteps<std::string, FieldCodec<std::string>> {
    static constexpr FieldKind KIND = FieldKind::Text;
    static constexpr bool IS_FIELD = false;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, std::string& out) {
        const auto* s = v.GetString();
        if (!s) return false;
        out = *s;
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(const std::string& v) { return SVCore::Utils::JsonValue(v); }
};

// Text field: none until the answer gives it; none is written as null.
template <>
struct FieldCodec<std::optional<std::string>>
    : FieldCodecDetail::ScalarSteps<std::optional<std::string>, FieldCodec<std::optional<std::string>>> {
    static constexpr FieldKind KIND = FieldKind::Text;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, std::optional<std::string>& out) {
        const auto* s = v.GetString();
        if (!s) return false;
        out = *s;
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(const std::optional<std::string>& v) { return v ? SVCore::Utils::JsonValue(*v) : SVCore::Utils::JsonValue(); }
};

// Text field held in one word: none until the answer gives it; none is
// written as null. A decoded text is shared, not copied.
template <>
struct FieldCodec<Requests::RecordText>
    : FieldCodecDetail::ScalarSteps<Requests::RecordText, FieldCodec<Requests::RecordText>> {
    static constexpr FieldKind KIND = FieldKind::Text;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, Requests::RecordText& out) { return out.Take(v); }
    static SVCore::Utils::JsonValue ToJson(const Requests::RecordText& v) { return v.AsJson(); }
};

// Raw JSON object field, kept as the decoded table.
template <>
struct FieldCodec<std::optional<SVCore::Utils::JsonTable>>
    : FieldCodecDetail::ScalarSteps<std::optional<SVCore::Utils::JsonTable>, FieldCodec<std::optional<SVCore::Utils::JsonTable>>> {
    static constexpr FieldKind KIND = FieldKind::Json;
    static bool TakeExact(const SVCore::Utils::JsonValue& v, std::optional<SVCore::Utils::JsonTable>& out) {
        const SVCore::Utils::JsonTable* t = v.GetTable();
        if (!t) return false;
        out = *t;
        return true;
    }
    static SVCore::Utils::JsonValue ToJson(const std::optional<SVCore::Utils::JsonTable>& v) { return v ? SVCore::Utils::JsonValue(*v) : SVCore::Utils::JsonValue(); }
};

// Nested record of the declared class R.
template <class R>
struct FieldCodec<std::shared_ptr<R>> {
    static_assert(std::is_base_of_v<Requests::ServerObjectBase, R>, "a nested record derives from ServerObjectBase");
    static_assert(std::is_default_constructible_v<R> && !std::is_abstract_v<R>,
                  "a nested record class must be concrete with a constructor without arguments");

    static constexpr FieldKind KIND = FieldKind::Record;
    static constexpr bool IS_FIELD = true;
    static const FieldType& Type() {
        static const FieldType type{KIND, nullptr, &typeid(R)};
        return type;
    }
    // Builds the nested class's table ahead of any parse.
    static void Prepare() {
        R probe;
        probe.GetMappings();
    }

    // The record already in the field, or a new one, parsed from the member
    // taken as an object (another kind counts as an empty object).
    static void ParseField(std::shared_ptr<R>& field, const SVCore::Utils::JsonValue& value, bool) {
        if (!field) field = std::make_shared<R>();
        field->ParseResponse(FieldCodecDetail::AsTable(value), true);
    }
    // An element that is null or not an object is skipped.
    static bool ParseElement(const SVCore::Utils::JsonValue& value, bool, std::shared_ptr<R>& out) {
        const SVCore::Utils::JsonTable* table = value.GetTable();
        if (!table) return false;
        out = std::make_shared<R>();
        out->ParseResponse(*table, true);
        return true;
    }
    // A value that is null or not an object adds no entry; a record already
    // held under the key is parsed again.
    static bool ParseMapValue(const SVCore::Utils::JsonValue& value, std::shared_ptr<R>& slot) {
        const SVCore::Utils::JsonTable* table = value.GetTable();
        if (!table) return false;
        if (!slot) slot = std::make_shared<R>();
        slot->ParseResponse(*table, true);
        return true;
    }
    static SVCore::Utils::JsonValue Write(const std::shared_ptr<R>& field, bool onlyUploadable) {
        return field ? SVCore::Utils::JsonValue(field->GenerateHashTable(onlyUploadable)) : SVCore::Utils::JsonValue(SVCore::Utils::JsonTable{});
    }
    static SVCore::Utils::JsonValue WriteElement(const std::shared_ptr<R>& element, bool onlyUploadable) {
        return element ? SVCore::Utils::JsonValue(element->GenerateHashTable(onlyUploadable)) : SVCore::Utils::JsonValue();
    }
    static SVCore::Utils::JsonValue Store(const std::shared_ptr<R>& field) {
        return field ? SVCore::Utils::JsonValue(field->GenerateStoredTable()) : SVCore::Utils::JsonValue();
    }
    static void Load(std::shared_ptr<R>& field, const SVCore::Utils::JsonValue& value) {
        const SVCore::Utils::JsonTable* table = value.GetTable();
        if (!table) {
            field = nullptr;
            return;
        }
        if (!field) field = std::make_shared<R>();
        field->LoadStoredTable(*table);
    }
};

// Inner array: an element of an array or a value of a map. Empty stands for none.
template <class X>
struct FieldCodec<std::vector<X>> {
    using Element = FieldCodec<X>;
    static constexpr FieldKind KIND = FieldKind::Array;
    static constexpr bool IS_FIELD = false;
    static const FieldType& Type() {
        static const FieldType type{KIND, &Element::Type()};
        return type;
    }
    static void Prepare() { Element::Prepare(); }

    static std::vector<X> ParseElements(const SVCore::Utils::JsonList& list, bool initEmptyArrays) {
        std::vector<X> out;
        out.reserve(list.size());
        for (const SVCore::Utils::JsonValue& item : list) {
            X element{};
            if (Element::ParseElement(item, initEmptyArrays, element)) out.push_back(std::move(element));
        }
        return out;
    }
    // An inner array that is empty (or no array) stays none unless empty
    // arrays are to be made.
    static bool ParseElement(const SVCore::Utils::JsonValue& value, bool initEmptyArrays, std::vector<X>& out) {
        const SVCore::Utils::JsonList& list = FieldCodecDetail::AsList(value);
        out = list.empty() && !initEmptyArrays ? std::vector<X>{} : ParseElements(list, initEmptyArrays);
        return true;
    }
    // A map value of array type is always added, empty arrays included.
    static bool ParseMapValue(const SVCore::Utils::JsonValue& value, std::vector<X>& slot) {
        slot = ParseElements(FieldCodecDetail::AsList(value), true);
        return true;
    }
    static SVCore::Utils::JsonValue WriteElement(const std::vector<X>& elements, bool onlyUploadable) {
        SVCore::Utils::JsonList list;
        list.reserve(elements.size());
        for (const X& element : elements) list.push_back(Element::WriteElement(element, onlyUploadable));
        return SVCore::Utils::JsonValue(std::move(list));
    }
    static SVCore::Utils::JsonValue Store(const std::vector<X>& elements) {
        SVCore::Utils::JsonList list;
        list.reserve(elements.size());
        for (const X& element : elements) list.push_back(Element::Store(element));
        return SVCore::Utils::JsonValue(std::move(list));
    }
    static void Load(std::vector<X>& elements, const SVCore::Utils::JsonValue& value) {
        const SVCore::Utils::JsonList& list = FieldCodecDetail::AsList(value);
        elements.assign(list.size(), X{});
        for (std::size_t i = 0; i < list.size(); ++i) Element::Load(elements[i], list[i]);
    }
};

// Array field: none until the answer gives a non-empty array (or empty arrays
// are to be made); none is written as null.
template <class X>
struct FieldCodec<std::optional<std::vector<X>>> {
    using Inner = FieldCodec<std::vector<X>>;
    static constexpr FieldKind KIND = FieldKind::Array;
    static constexpr bool IS_FIELD = true;
    static const FieldType& Type() { return Inner::Type(); }
    static void Prepare() { Inner::Prepare(); }

    static void ParseField(std::optional<std::vector<X>>& field, const SVCore::Utils::JsonValue& value, bool initEmptyArrays) {
        const SVCore::Utils::JsonList& list = FieldCodecDetail::AsList(value);
        if (list.empty() && !initEmptyArrays) return;
        field = Inner::ParseElements(list, initEmptyArrays);
    }
    static SVCore::Utils::JsonValue Write(const std::optional<std::vector<X>>& field, bool onlyUploadable) {
        return field ? Inner::WriteElement(*field, onlyUploadable) : SVCore::Utils::JsonValue();
    }
    static SVCore::Utils::JsonValue Store(const std::optional<std::vector<X>>& field) {
        return field ? Inner::Store(*field) : SVCore::Utils::JsonValue();
    }
    static void Load(std::optional<std::vector<X>>& field, const SVCore::Utils::JsonValue& value) {
        if (!value.IsList()) {
            field.reset();
            return;
        }
        field.emplace();
        Inner::Load(*field, value);
    }
};

// Map from text to V, filled from the member taken as an object (another kind
// counts as an empty object). An entry already held under a key is parsed
// again (records) or replaced (other values).
template <class V>
struct FieldCodec<std::map<std::string, V>> {
    using Value = FieldCodec<V>;
    using MapType = std::map<std::string, V>;
    static constexpr FieldKind KIND = FieldKind::Map;
    static constexpr bool IS_FIELD = true;
    static const FieldType& Type() {
        static const FieldType type{KIND, &Value::Type()};
        return type;
    }
    static void Prepare() { Value::Prepare(); }

    static void ParseField(MapType& field, const SVCore::Utils::JsonValue& value, bool) { ParseMapValue(value, field); }
    static bool ParseMapValue(const SVCore::Utils::JsonValue& value, MapType& slot) {
        for (const auto& [key, member] : FieldCodecDetail::AsTable(value)) {
            auto [it, inserted] = slot.try_emplace(key);
            if (!Value::ParseMapValue(member, it->second) && inserted) slot.erase(it);
        }
        return true;
    }
    static SVCore::Utils::JsonValue Write(const MapType& field, bool onlyUploadable) { return WriteElement(field, onlyUploadable); }
    static SVCore::Utils::JsonValue WriteElement(const MapType& field, bool onlyUploadable) {
        SVCore::Utils::JsonTable table;
        table.Reserve(field.size());
        for (const auto& [key, entry] : field) table.Set(key, Value::WriteElement(entry, onlyUploadable));
        return SVCore::Utils::JsonValue(std::move(table));
    }
    static SVCore::Utils::JsonValue Store(const MapType& field) {
        SVCore::Utils::JsonTable table;
        table.Reserve(field.size());
        for (const auto& [key, entry] : field) table.Set(key, Value::Store(entry));
        return SVCore::Utils::JsonValue(std::move(table));
    }
    static void Load(MapType& field, const SVCore::Utils::JsonValue& value) {
        field.clear();
        for (const auto& [key, member] : FieldCodecDetail::AsTable(value)) Value::Load(field[key], member);
    }
};

}  // namespace SVServer::Server
