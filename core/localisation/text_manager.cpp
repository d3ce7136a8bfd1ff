/*
 * Forwards text look-ups to a LocalisationManager that exists only after Initialise. Until then
 * they answer with the fall-back text, 0, an empty list or false, so callers need not check first.
 */
#include "core/localisation/text_manager.h"

#include "core/facade/kestrun.h"

namespace SVLocalisation::Localisation {

void TextManager::Initialise() {
    // Calling this again discards every language loaded so far.
    m_localisationManager = std::make_unique<LocalisationManager>();
    InitializeInGame();
}

void TextManager::InitializeInGame() {
    std::string language;
    // Without the core access or a device code the id stays empty, which SetLanguage resolves to
    // the default language.
    if (auto* core = SVCore::Kestrun::Core()) language = core->DeviceGetLanguageCode().value_or("");
    // Unlike the look-ups, this does not test the pointer, so Initialise must have run before
    // InitializeInGame is called on its own.
    m_localisationManager->SetLanguage(language);
}

std::string TextManager::Get(std::string_view key) const {
    return m_localisationManager ? m_localisationManager->GetString(key) : LocalisationManager::FALLBACK_TEXT;
}

std::string TextManager::Get(std::string_view key, int index) const {
    return m_localisationManager ? m_localisationManager->GetArrayEntry(key, index)
                                 : LocalisationManager::FALLBACK_TEXT;
}

std::string TextManager::GetRandom(std::string_view arrayKey) const {
    return m_localisationManager ? m_localisationManager->GetArrayRandomEntry(arrayKey)
                                 : LocalisationManager::FALLBACK_TEXT;
}

int TextManager::Count(std::string_view key) const {
    return m_localisationManager ? m_localisationManager->GetArrayCount(key) : 0;
}

std::vector<std::string> TextManager::GetAll(std::string_view key) const {
    return m_localisationManager ? m_localisationManager->GetArray(key) : std::vector<std::string>{};
}

bool TextManager::Contains(std::string_view key) const {
    return m_localisationManager && m_localisationManager->ContainsKey(key);
}

}  // namespace SVLocalisation::Localisation
