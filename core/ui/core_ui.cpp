/*
 * Answers requests for the canvas and the information pop-up through a scene component set by
 * Initialise. The delegate is looked up again on each call instead of being kept as a raw pointer.
 * A missing delegate therefore ends each request quietly.
 */
#include "core/ui/core_ui.h"

#include "core/ui/popups/pop_up_info.h"
#include "engine/log.h"

namespace SVCore::UI {

void CoreUI::Initialise(Engine::Component* delegate) {
    // A component of the wrong kind also clears a delegate set earlier.
    if (delegate && !dynamic_cast<IDelegate*>(delegate)) {
        Engine::Log::Error("CoreUI: the delegate does not supply the core's templates and canvas");
        delegate = nullptr;
    }
    m_delegate = delegate;
}

CoreUI::IDelegate* CoreUI::Delegate() const { return dynamic_cast<IDelegate*>(m_delegate.Get()); }

Engine::Canvas* CoreUI::GetCanvas() const {
    IDelegate* delegate = Delegate();
    return delegate ? delegate->GetCanvas() : nullptr;
}

void CoreUI::ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText) {
    IDelegate* delegate = Delegate();
    if (!delegate) return;
    auto popUpTemplate = delegate->GetInfoPopUp();
    if (!popUpTemplate) {
        // The scene lacks the template: nothing can tell the player, so the fault goes to the log (once a run).
        if (!m_reportedMissingInfoTemplate)
            Engine::Log::Error("CoreUI: no information pop-up template is set; information pop-ups are not shown");
        m_reportedMissingInfoTemplate = true;
        return;
    }
    auto* popup = SVUserInterface::PopUpBase::ShowPopup<PopUpInfo>(popUpTemplate, std::move(closedCallback));
    // Runs after the shown events have gone out, so their listeners still see the template's own
    // text.
    if (popup) popup->Init(overrideBodyText);
}

}  // namespace SVCore::UI
