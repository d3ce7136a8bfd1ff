/*
 * Turns a decoded language file into two look-up structures. Parse reads the version and the id,
 * then Walk descends the "text" object, putting texts and groups into nested maps and arrays into
 * one flat map. That is why GetString follows a dotted key segment by segment, while GetArray
 * compares the whole key at once.
 */
#include "core/localisation/localised_language.h"

#include <stdexcept>

namespace SVLocalisation::Localisation {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

// The order of the checks matters to ReadLanguageFile, which registers whatever has an id. A bad
// version throws before the id is set, so the file is dropped; a missing "text" is reported only
// afterwards, so that language keeps its id and version.
void LocalisedLanguage::Parse(const JsonTable& file) {
    const JsonValue* text = file.Find("text");
    const JsonTable* tree = text ? text->GetTable() : nullptr;

    const JsonValue* version = file.Find("version");
    if (!version || !version->IsInt()) throw std::runtime_error("\"version\" is missing or not a 32-bit integer");
    m_version = version->AsInt();

    const JsonValue* locale = file.Find("locale");
    if (!locale || !locale->IsString()) throw std::runtime_error("\"locale\" is missing or not a string");
    m_id = locale->AsString();
    m_hasId = true;

    m_strings = Group{};
    if (!tree) throw std::runtime_error("\"text\" is missing or not an object");
    Walk(*tree, m_strings, "");
}

void LocalisedLanguage::Walk(const JsonTable& tree, Group& into, const std::string& prefix) {
    for (const auto& [name, value] : tree) {
        // Inside group "menu", the member "tips" gets the full key "menu.tips"; at the top level
        // it is just "tips".
        const std::string fullKey = prefix.empty() ? name : prefix + "." + name;
        if (const auto* s = value.GetString()) {
            into.members.insert_or_assign(name, *s);
        } else if (const auto* list = value.GetList()) {
            std::vector<std::string> entries;
            entries.reserve(list->size());
            for (const JsonValue& element : *list) {
                if (element.IsNone()) {
                    // A null keeps its place as an empty text, so in ["a", null, "b"] the "b"
                    // stays at index 2.
                    entries.emplace_back();
                } else if (const auto* e = element.GetString()) {
                    entries.push_back(*e);
                } else {
                    throw std::runtime_error("array \"" + fullKey + "\" holds an entry that is not a text");
                }
            }
            // Stored only once complete: an entry that throws leaves this array out altogether.
            m_arrays.insert_or_assign(fullKey, std::move(entries));
        } else if (const JsonTable* group = value.GetTable()) {
            auto node = std::make_unique<Group>();
            // Taken before the pointer is moved into the map. The group is attached before it is
            // filled, so its earlier members survive if a later one throws.
            Group& inner = *node;
            into.members.insert_or_assign(name, std::move(node));
            Walk(*group, inner, fullKey);
        } else {
            throw std::runtime_error("member \"" + fullKey + "\" is not a text, an array or a group");
        }
    }
}

// For "menu.play" the first pass finds the group "menu" and cuts the key to "play"; the second
// finds no dot and returns the text. The pointer belongs to this language and lasts no longer than
// its tree.
const std::string* LocalisedLanguage::GetString(std::string_view key) const {
    const Group* group = &m_strings;
    for (;;) {
        const std::size_t dot = key.find('.');
        const std::string_view segment = key.substr(0, dot);
        auto it = group->members.find(segment);
        if (it == group->members.end()) return nullptr;
        if (dot == std::string_view::npos) return std::get_if<std::string>(&it->second);
        const auto* inner = std::get_if<std::unique_ptr<Group>>(&it->second);
        if (!inner) return nullptr;
        group = inner->get();
        key.remove_prefix(dot + 1);
    }
}

bool LocalisedLanguage::ContainsTopLevel(std::string_view key) const {
    return m_strings.members.find(key) != m_strings.members.end();
}

const std::vector<std::string>* LocalisedLanguage::GetArray(std::string_view key) const {
    auto it = m_arrays.find(key);
    return it == m_arrays.end() ? nullptr : &it->second;
}

}  // namespace SVLocalisation::Localisation
