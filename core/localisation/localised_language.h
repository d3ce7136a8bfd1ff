#pragma once
// One loaded language: its text tree (groups of texts, to any depth), its
// text arrays under their full dotted keys, its version and its id.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/json_value.h"

namespace SVLocalisation::Localisation {

class LocalisedLanguage {
public:
    struct Group;
    // A member of the tree: a text or a group of further members.
    using Node = std::variant<std::string, std::unique_ptr<Group>>;
    struct Group {
        std::map<std::string, Node, std::less<>> members;
    };
    using ArrayMap = std::map<std::string, std::vector<std::string>, std::less<>>;

    // Reads a decoded language file's object: "text" (when it is an object),
    // "version" (a 32-bit integer), "locale", then walks the tree. Throws
    // std::runtime_error at the first malformed part; what was read before it
    // stays in the language.
    void Parse(const SVCore::Utils::JsonTable& file);

    // The text at the dotted key; nullptr when a segment is missing, names a
    // text before the last segment, or the last one names a group.
    const std::string* GetString(std::string_view key) const;
    // Whether the top level holds a text or a group named `key` (dots are not followed).
    bool ContainsTopLevel(std::string_view key) const;
    // The array under its full key, or nullptr.
    const std::vector<std::string>* GetArray(std::string_view key) const;

    int32_t Version() const { return m_version; }
    const Group& Strings() const { return m_strings; }
    const ArrayMap& Arrays() const { return m_arrays; }
    // Empty while "locale" has not been read.
    const std::string& ID() const { return m_id; }
    bool HasID() const { return m_hasId; }

private:
    void Walk(const SVCore::Utils::JsonTable& tree, Group& into, const std::string& prefix);

    Group m_strings;
    int32_t m_version = 0;
    std::string m_id;
    bool m_hasId = false;
    ArrayMap m_arrays;
};

}  // namespace SVLocalisation::Localisation
