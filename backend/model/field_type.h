#pragma once
// Declared kinds of the fields that a record maps to back-end JSON keys.

#include <typeinfo>

namespace SVServer::Server {

enum class FieldKind {
    Text,    // JSON text; numbers convert
    Bool,    // JSON true or false only
    Int,     // 32-bit signed integer
    Long,    // 64-bit signed integer
    Float,   // 32-bit float
    Double,  // 64-bit float (any JSON number widens to it)
    Json,    // a raw JSON object, kept as the decoded table
    Record,  // a nested record of the field's declared class
    Array,   // a JSON array of text, numbers, records or arrays
    Map,     // a JSON object of text to scalars, records, arrays or maps
};

// Run-time description of a field's declared type.
struct FieldType {
    FieldKind kind;
    // Element type of an array, value type of a map; none otherwise.
    const FieldType* element = nullptr;
    // Declared class of a nested record; none otherwise.
    const std::type_info* recordClass = nullptr;
};

const char* ToString(FieldKind kind);

}  // namespace SVServer::Server
