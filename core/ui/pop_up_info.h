#pragma once
// The information pop-up: a general message whose body text a caller may replace.

#include <string>

#include "core/ui/pop_up_base.h"
#include "engine/ref.h"
#include "engine/ui/text.h"

namespace SVCore::UI {

class PopUpInfo : public SVUserInterface::PopUpBase {
public:
    // A text that is not empty replaces the body text (when the template has one).
    void Init(const std::string& bodyTextOverride);
    void SetBodyText(Engine::Text* text) { m_bodyText = text; }
    Engine::Text* BodyText() const { return m_bodyText.Get(); }

private:
    Engine::Ref<Engine::Text> m_bodyText;
};

}  // namespace SVCore::UI
