// A table member: its key and value, read as a pair (`first`, `second`, or
// `const auto& [key, value]`). Two words.
//
// Its value may hold a table of members: json_value.h is read first and
// brings this header in once JsonValue is complete, hence the include above
// the guard.

#include "core/json/json_value.h"

#ifndef HEIST_CORE_JSON_JSON_MEMBER_H
#define HEIST_CORE_JSON_JSON_MEMBER_H

#include <concepts>
#include <utility>

namespace SVCore::Utils {

struct JsonMember {
    JsonString first;
    JsonValue second;

    JsonMember() = default;
    template <typename K, typename V>
        requires std::constructible_from<JsonString, K&&> && std::constructible_from<JsonValue, V&&>
    JsonMember(K&& key, V&& value) : first(std::forward<K>(key)), second(std::forward<V>(value)) {}

    bool operator==(const JsonMember& other) const { return first == other.first && second == other.second; }
};

static_assert(sizeof(JsonMember) == 16, "a table member is two words");

}  // namespace SVCore::Utils

#endif  // HEIST_CORE_JSON_JSON_MEMBER_H
