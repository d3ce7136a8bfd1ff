/*
 * On waking, fetches the localisation manager and the text element beside it, looks the key up
 * once and writes the result.
 */
#include "core/ui/widgets/localised_text.h"

#include "core/facade/kestrun.h"
#include "core/localisation/localisation_manager.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"

namespace SVCore::UI {

void LocalisedText::Awake() {
    auto* localisation = Kestrun::Localisation();
    Engine::Text* text = GetGameObject()->GetComponent<Engine::Text>();
    if (!localisation || !text || m_key.empty()) return;
    std::string localised = localisation->GetLocalisedString(m_key);
    // The manager's fallback text counts as a missing key and does not replace the template's
    // wording.
    if (localised == SVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT) return;
    text->SetText(std::move(localised));
}

}  // namespace SVCore::UI
