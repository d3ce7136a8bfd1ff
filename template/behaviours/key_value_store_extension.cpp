/*
 * Adds 64-bit and bool values to a store used here through its string and int calls. Longs go
 * through decimal text and bools through 1 or 0.
 */
#include "template/behaviours/key_value_store_extension.h"

#include <charconv>
#include <string>

#include "platform/storage/key_value_store.h"

int64_t KeyValueStoreExtension::GetLong(std::string_view key, int64_t defaultValue) {
    const std::string text = Platform::KeyValueStore::Default().GetString(key, "");
    if (text.empty()) return defaultValue;
    // std::from_chars accepts a minus but no plus, so "+5" is cut to "5". "+-5" stays whole and
    // fails below, instead of being read as -5.
    std::string_view digits = text;
    // A leading "+" is a sign too.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing stops at the first non-digit, so "12a" yields no error; only the end check turns it
    // into 0.
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

void KeyValueStoreExtension::SetLong(std::string_view key, int64_t value) {
    Platform::KeyValueStore::Default().SetString(key, std::to_string(value));
}

bool KeyValueStoreExtension::GetBool(std::string_view key, bool defaultValue) {
    return Platform::KeyValueStore::Default().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void KeyValueStoreExtension::SetBool(std::string_view key, bool value) {
    Platform::KeyValueStore::Default().SetInt(key, value ? 1 : 0);
}
