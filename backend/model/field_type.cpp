/*
 * Turns a field kind into a fixed lower-case word; the literals are static, so callers never free
 * them.
 */
#include "backend/model/field_type.h"

namespace SVServer::Server {

const char* ToString(FieldKind kind) {
    switch (kind) {
        case FieldKind::Text: return "text";
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Long: return "long";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::Json: return "json";
        case FieldKind::Record: return "record";
        case FieldKind::Array: return "array";
        case FieldKind::Map: return "map";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

}  // namespace SVServer::Server
