/*
 * Fills in a message pop-up's optional body text and, when the pop-up is cloned, points the text
 * and button bindings at the copy's own objects.
 */
#include "core/ui/popups/pop_up_info.h"

namespace SVCore::UI {

const PopUpInfo::Buttons::Entry PopUpInfo::BUTTON_HANDLERS[1] = {
    {"OnClosedPopUpPressed", &PopUpInfo::OnClosedPopUpPressed},
};

void PopUpInfo::Init(const std::string& bodyTextOverride) {
    if (bodyTextOverride.empty()) return;
    if (Engine::Text* text = m_bodyText.Get()) text->SetText(bodyTextOverride);
}

void PopUpInfo::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    m_bodyText = map.Map(m_bodyText.Get());
    m_buttons.OnCloned(*this, map);
}

}  // namespace SVCore::UI
