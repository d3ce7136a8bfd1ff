/*
 * An empty override or a missing text component leaves the template's wording unchanged.
 */
#include "core/ui/pop_up_info.h"

namespace SVCore::UI {

void PopUpInfo::Init(const std::string& bodyTextOverride) {
    if (bodyTextOverride.empty()) return;
    if (Engine::Text* text = m_bodyText.Get()) text->SetText(bodyTextOverride);
}

}  // namespace SVCore::UI
