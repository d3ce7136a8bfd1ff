#pragma once
// 64-bit and bool values straight in the platform's key-value store (not in
// a save bucket). A long is kept as its decimal text; a bool as the integer
// 1 or 0.

#include <cstdint>
#include <string_view>

class KeyValueStoreExtension {
public:
    KeyValueStoreExtension() = delete;

    // The text under `key` read as a signed 64-bit decimal; `defaultValue`
    // when the key holds no text or an empty one; 0 for a text that is not a
    // whole decimal number or lies outside the 64-bit range.
    static int64_t GetLong(std::string_view key, int64_t defaultValue = 0);
    static void SetLong(std::string_view key, int64_t value);
    // True exactly when the integer under `key` (or `defaultValue` as 1 or 0
    // when nothing is stored) is 1.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool value);
};
