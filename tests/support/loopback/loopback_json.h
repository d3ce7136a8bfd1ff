#pragma once
// The loopback back end's own JSON reading and writing, on nlohmann/json and
// independent of the client's codecs, so that a fault of the client's codec
// cannot hide behind the same fault on the back end's side. Objects keep
// their member order; integers stay integers (32-bit when they fit, else
// 64-bit), other numbers become doubles.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace TestSupport {

class LoopbackJson {
public:
    // The decoded value, or none when the text is not one complete JSON value.
    static std::optional<SVCore::Utils::JsonValue> Parse(std::string_view text);
    // JSON text of the value (UTF-8); values of unsupported kinds are written as null.
    static std::string Write(const SVCore::Utils::JsonValue& value);
};

}  // namespace TestSupport
