// The plain-object JSON form of saved lists and dictionaries on any input:
// text that reads writes back, the written text reads again to the same tree
// under the number rules and is a fixed point; and any finite doubles (from
// the input's bytes) in a saved list are written in a form that reads back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/json/json_value.h"
#include "core/save_data/plain_object_json.h"

namespace {

using SVCore::SaveData::PlainObjectJson;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "plain-object form: %s\n%s\n", what, text.c_str());
    std::abort();
}

bool IsNumber(const JsonValue& v) { return v.ToDouble().has_value() && !v.IsBool(); }

// Equal trees, numbers compared by value: a whole double is written without a
// fraction and reads back as an integer, a float reads back as a double.
bool SameTree(const JsonValue& a, const JsonValue& b) {
    if (IsNumber(a) && IsNumber(b)) {
        if ((a.IsInt() || a.IsLong()) && (b.IsInt() || b.IsLong()))
            return (a.IsInt() ? a.AsInt() : a.AsLong()) == (b.IsInt() ? b.AsInt() : b.AsLong());
        // A float is written in its own shortest form, which reads as a double
        // that narrows back to the same float.
        if (a.IsFloat() || b.IsFloat()) return static_cast<float>(*a.ToDouble()) == static_cast<float>(*b.ToDouble());
        return *a.ToDouble() == *b.ToDouble();
    }
    if (a.GetKind() != b.GetKind()) return false;
    if (a.IsList()) {
        const JsonList& x = a.AsList();
        const JsonList& y = b.AsList();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!SameTree(x[i], y[i])) return false;
        return true;
    }
    if (a.IsTable()) {
        const JsonTable& x = a.AsTable();
        const JsonTable& y = b.AsTable();
        if (x.Size() != y.Size()) return false;
        for (const auto& [key, value] : x) {
            const JsonValue* other = y.Find(key);
            if (other == nullptr || !SameTree(value, *other)) return false;
        }
        return true;
    }
    return a == b;
}

void CheckRoundTrip(const JsonValue& tree, const std::string& origin) {
    auto written = PlainObjectJson::Write(tree);
    if (!written) Fail("a tree that read (or holds only finite numbers) does not write", origin);
    auto again = PlainObjectJson::Read(*written);
    if (!again) Fail("its own text does not read", *written);
    if (!SameTree(tree, *again)) Fail("the text reads to another tree", *written);
    auto rewritten = PlainObjectJson::Write(*again);
    if (!rewritten || *rewritten != *written) Fail("the written text is no fixed point", *written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto tree = PlainObjectJson::Read(text)) CheckRoundTrip(*tree, std::string(text));

    // The bytes as doubles and floats in a saved list.
    JsonList doubles;
    for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double d;
        std::memcpy(&d, data + at, sizeof d);
        if (std::isfinite(d)) doubles.emplace_back(d);
        float f;
        std::memcpy(&f, data + at, sizeof f);
        if (std::isfinite(f)) doubles.emplace_back(f);
    }
    JsonTable holder;
    holder.Set("savedList", JsonValue(std::move(doubles)));
    CheckRoundTrip(JsonValue(std::move(holder)), "doubles from the input's bytes");
    return 0;
}
