#pragma once
// The information pop-up: a general message whose body text a caller may
// replace. Its template's close button is bound to "OnClosedPopUpPressed".

#include <string>
#include <string_view>

#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"
#include "engine/ref.h"
#include "engine/ui/text.h"

namespace SVCore::UI {

class PopUpInfo : public SVUserInterface::PopUpBase {
public:
    using Buttons = SVUserInterface::PopUpButtonBindings<PopUpInfo>;
    static const Buttons::Entry BUTTON_HANDLERS[1];

    // A text that is not empty replaces the body text (when the template has one).
    void Init(const std::string& bodyTextOverride);
    void SetBodyText(Engine::Text* text) { m_bodyText = text; }
    Engine::Text* BodyText() const { return m_bodyText.Get(); }
    // Binds a template's button to the handler of that name; false for another name.
    bool BindButton(std::string_view handlerName, Engine::Button* button) {
        return m_buttons.Bind(*this, BUTTON_HANDLERS, handlerName, button);
    }
    Buttons& GetButtons() { return m_buttons; }

protected:
    void OnCloned(const Engine::CloneMap& map) override;

private:
    Engine::Ref<Engine::Text> m_bodyText;
    Buttons m_buttons;
};

}  // namespace SVCore::UI
