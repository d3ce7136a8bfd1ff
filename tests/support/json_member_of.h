#pragma once
// One member of a JSON table, read in a test. A missing key records a failure
// that names it and answers none, so the typed read that follows (AsString(),
// AsTable(), ...) throws std::bad_variant_access and ends the test cleanly
// where a dereferenced nullptr would end the whole test program.
//
//     EXPECT_EQ(MemberOf(answer, "status").AsString(), "ok");

#include <string_view>

#include <gtest/gtest.h>

#include "core/json/json_value.h"

namespace TestSupport {

inline const SVCore::Utils::JsonValue& MemberOf(const SVCore::Utils::JsonTable& table, std::string_view key) {
    static const SVCore::Utils::JsonValue NONE;
    if (const auto* value = table.Find(key)) return *value;
    ADD_FAILURE() << "the table has no member \"" << key << "\"";
    return NONE;
}

}  // namespace TestSupport
