#pragma once
// Loads languages from the packaged files "Configs/Localisation/Localisation_<id>"
// and answers text and text-array look-ups in the language in use. Every
// language loaded stays registered for the run; a file replaces a registered
// copy of its language only with a greater "version". Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/localisation/localised_language.h"

namespace SVLocalisation::Localisation {

class LocalisationManager {
public:
    static constexpr const char* FALLBACK_TEXT = "-KEY NOT FOUND-";
    static constexpr const char* DEFAULT_LANGUAGE_ID = "en";
    static constexpr const char* BASEFILENAME = "Localisation_";
    static constexpr const char* FILEEXTENSION = ".txt";
    static constexpr const char* FILEFOLDER = "Configs/Localisation";

    // Makes `languageID` current when its file loads or it is registered, else
    // its part before the first "_" (at position 1 or later), else "en" (read
    // when not yet registered). The language in use changes only when the id
    // that became current is registered.
    void SetLanguage(const std::string& languageID);
    void SetCurrentLanguage(const std::string& languageID) { SetLanguage(languageID); }
    // Loads and registers the language's file; false when there is no file, the
    // file names no "locale", or a registered copy is as new or newer.
    bool ReadLanguageFile(const std::string& languageId);
    bool DoLanguageExist(std::string_view languageID) const;

    std::string GetString(std::string_view key) const;
    bool ContainsKey(std::string_view key) const;
    int GetArrayCount(std::string_view key) const;
    std::vector<std::string> GetArray(std::string_view key) const;
    std::string GetArrayEntry(std::string_view key, int index) const;
    // A uniformly drawn entry (engine random source), or the fall-back text.
    std::string GetArrayRandomEntry(std::string_view key) const;
    // The version of the language in use; 0 without one.
    int GetCurrentVersion() const;
    void Initialize() { m_currentLanguageID = DEFAULT_LANGUAGE_ID; }

    const std::string& CurrentLanguageID() const { return m_currentLanguageID; }
    // The language in use, or nullptr.
    const LocalisedLanguage* CurrentLanguage() const { return m_currentLanguage.get(); }

private:
    // The resource path of a language's file; empty for an id that is not a
    // plain name (letters, digits, "_" and "-"), which never names a file.
    static std::string ResourcePath(std::string_view languageId);
    bool TryLanguage(const std::string& languageID);

    std::string m_currentLanguageID = DEFAULT_LANGUAGE_ID;
    // Shared so that the language in use outlives its replacement by a newer copy.
    std::map<std::string, std::shared_ptr<const LocalisedLanguage>, std::less<>> m_languages;
    std::shared_ptr<const LocalisedLanguage> m_currentLanguage;
};

}  // namespace SVLocalisation::Localisation
