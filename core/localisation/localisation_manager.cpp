/*
 * Keeps the loaded languages in one map and answers look-ups from a single one of them.
 * SetLanguage tries the wanted id, then its shorter form, then the default; each file read goes
 * through ReadLanguageFile, which parses it and registers the result under the id written inside
 * the file. The look-ups use m_currentLanguage, which is set only at the end of SetLanguage, so
 * calling ReadLanguageFile alone leaves the answers as they were.
 */
#include "core/localisation/localisation_manager.h"

#include <exception>

#include "core/json/json_serializer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"

namespace SVLocalisation::Localisation {

// The id "pt_BR" gives "Configs/Localisation/Localisation_pt_BR". Refusing "/" and "." keeps the
// result a direct child of that folder.
std::string LocalisationManager::ResourcePath(std::string_view languageId) {
    if (languageId.empty()) return {};
    for (char c : languageId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return {};
    }
    return std::string(FILEFOLDER) + "/" + BASEFILENAME + std::string(languageId);
}

bool LocalisationManager::ReadLanguageFile(const std::string& languageId) {
    const std::string path = ResourcePath(languageId);
    if (path.empty()) return false;
    auto text = Engine::Resources::LoadText(path);
    if (!text) return false;

    auto language = std::make_shared<LocalisedLanguage>();
    // A failure here does not end the load. Parse may throw after it has stored the id, and the
    // language is then still registered with the texts and arrays read up to that point; only one
    // without an id is dropped below.
    try {
        auto decoded = SVCore::Utils::JsonSerializer::TryJsonDecode(*text);
        if (!decoded.success) throw std::runtime_error("the text is not valid JSON");
        const SVCore::Utils::JsonTable* file = decoded.value.GetTable();
        if (!file) throw std::runtime_error("the text is not a JSON object");
        language->Parse(*file);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The text file is not in JSON format, ") + e.what());
    }
    if (!language->HasID()) return false;

    auto registered = m_languages.find(language->ID());
    if (registered != m_languages.end()) {
        // With version 5 registered, a file of version 5 or 4 is refused and one of version 6 goes
        // in. The old entry must be erased first, because emplace does not overwrite an existing
        // key.
        if (registered->second->Version() >= language->Version()) return false;
        m_languages.erase(registered);
    }
    const std::string id = language->ID();
    m_languages.emplace(id, std::move(language));
    return true;
}

bool LocalisationManager::DoLanguageExist(std::string_view languageID) const {
    return m_languages.find(languageID) != m_languages.end();
}

bool LocalisationManager::TryLanguage(const std::string& languageID) {
    // The file is read at every attempt, even for a registered language, so
    // that a newer packaged copy replaces it.
    const bool loaded = ReadLanguageFile(languageID);
    // ReadLanguageFile also answers false when the registered copy is just as new, so the second
    // test is what lets an already loaded language be chosen again.
    if (loaded || DoLanguageExist(languageID)) {
        m_currentLanguageID = languageID;
        return true;
    }
    return false;
}

void LocalisationManager::SetLanguage(const std::string& languageID) {
    // The emptied id is the signal that no attempt has succeeded; TryLanguage fills it on success.
    // For "de_AT" without a usable file, "de" is tried next, while "_AT" goes straight to the
    // default, as does an empty id.
    m_currentLanguageID.clear();
    if (!TryLanguage(languageID)) {
        const std::size_t underscore = languageID.find('_');
        if (underscore != std::string::npos && underscore >= 1) TryLanguage(languageID.substr(0, underscore));
    }
    if (m_currentLanguageID.empty()) {
        m_currentLanguageID = DEFAULT_LANGUAGE_ID;
        if (!DoLanguageExist(DEFAULT_LANGUAGE_ID)) ReadLanguageFile(DEFAULT_LANGUAGE_ID);
    }
    auto current = m_languages.find(m_currentLanguageID);
    // When the id is not registered, the previous language stays in use, or none if there was
    // none.
    if (current != m_languages.end()) m_currentLanguage = current->second;
}

std::string LocalisationManager::GetString(std::string_view key) const {
    if (!m_currentLanguage) return FALLBACK_TEXT;
    const std::string* text = m_currentLanguage->GetString(key);
    return text ? *text : std::string(FALLBACK_TEXT);
}

// Arrays are kept apart from the tree, so a key that has only an array answers false here even
// though GetArrayCount finds it.
bool LocalisationManager::ContainsKey(std::string_view key) const {
    return m_currentLanguage && m_currentLanguage->ContainsTopLevel(key);
}

// A missing array and an empty one both count 0.
int LocalisationManager::GetArrayCount(std::string_view key) const {
    const auto* array = m_currentLanguage ? m_currentLanguage->GetArray(key) : nullptr;
    return array ? static_cast<int>(array->size()) : 0;
}

std::vector<std::string> LocalisationManager::GetArray(std::string_view key) const {
    const auto* array = m_currentLanguage ? m_currentLanguage->GetArray(key) : nullptr;
    return array ? *array : std::vector<std::string>{};
}

std::string LocalisationManager::GetArrayEntry(std::string_view key, int index) const {
    const auto* array = m_currentLanguage ? m_currentLanguage->GetArray(key) : nullptr;
    // Callers keep the index inside the array; one outside it answers the
    // fall-back text rather than reading past the end.
    if (!array || index < 0 || static_cast<std::size_t>(index) >= array->size()) return FALLBACK_TEXT;
    return (*array)[static_cast<std::size_t>(index)];
}

std::string LocalisationManager::GetArrayRandomEntry(std::string_view key) const {
    const int count = GetArrayCount(key);
    // Returning early means no number is drawn for an empty range.
    if (count <= 0) return FALLBACK_TEXT;
    return GetArrayEntry(key, Engine::Random::Range(0, count));
}

int LocalisationManager::GetCurrentVersion() const { return m_currentLanguage ? m_currentLanguage->Version() : 0; }

}  // namespace SVLocalisation::Localisation
