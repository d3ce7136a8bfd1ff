// The facade's localisation forward: the fallback text is the localisation manager's.

#include "core/facade/kestrun.h"
#include "core/localisation/localisation_manager.h"

namespace SVCore {

std::string Kestrun::LocalisationAccess::GetLocalisedString(std::string_view key) const {
    auto* texts = m_textManager.Get();
    return texts ? texts->Get(key) : SVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT;
}

}  // namespace SVCore
