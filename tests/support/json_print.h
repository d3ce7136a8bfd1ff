#pragma once
// Readable GoogleTest failure messages for JSON value trees: a value prints
// as its compact back-end JSON text.

#include <ostream>
#include <string>

#include "backend/model/json.h"
#include "core/json/json_value.h"

namespace SVCore::Utils {
inline void PrintTo(const JsonValue& value, std::ostream* os) {
    auto text = JSON::JsonEncode(value);
    *os << (text ? *text : std::string("<not encodable>"));
}
inline void PrintTo(const JsonTable& table, std::ostream* os) { PrintTo(JsonValue(table), os); }
}  // namespace SVCore::Utils
