/*
 * Holds the JsonValue operations that depend on what is held: copying, equality and conversion to
 * double. Copying works on the form bits of the stored word, while the other two go through
 * GetKind and the typed accessors.
 */
#include "core/json/json_value.h"

namespace SVCore::Utils {

uint64_t JsonValue::CopyOfHeld(const JsonValue& v) {
    const uint64_t w = v.Word();
    switch (w & Layout::FORM_MASK) {
        case Layout::SCALAR: return w;
        case Layout::TEXT: return JsonString::CopyOf(w);
        case Layout::LIST: {
            JsonList copy(*v.Cast<JsonList>());
            return std::exchange(copy.m_w, Layout::LIST);
        }
        case Layout::TABLE: {
            JsonTable copy(*v.Cast<JsonTable>());
            // The local is left an empty table, whose destructor releases nothing, so the copied
            // block passes to the returned word.
            return std::exchange(copy.m_w, Layout::TABLE);
        }
        case Layout::LONG_BOX:
        case Layout::DOUBLE_BOX: return Box(w & Layout::FORM_MASK, Unbox(w));
        default: return Layout::Of(new JsonUnsupported(*Layout::Pointer<const JsonUnsupported>(w)), Layout::UNSUPPORTED);
    }
}

bool JsonValue::operator==(const JsonValue& other) const {
    const Kind k = GetKind();
    // Kinds have to match first, so an Int 1 and a Long 1 are unequal.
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

// No text is parsed and a Bool gives no number. A Long beyond 2^53 may be rounded:
// 9007199254740993 becomes 9007199254740992.
std::optional<double> JsonValue::ToDouble() const {
    switch (GetKind()) {
        case Kind::Int: return static_cast<double>(AsInt());
        case Kind::Long: return static_cast<double>(AsLong());
        case Kind::Float: return static_cast<double>(AsFloat());
        case Kind::Double: return AsDouble();
        default: return std::nullopt;
    }
}

}  // namespace SVCore::Utils
