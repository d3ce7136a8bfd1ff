#include "core/ui/core_ui.h"

#include "engine/log.h"

namespace SVCore::UI {

void CoreUI::SetDelegate(Engine::Component* delegate) {
    if (delegate && !dynamic_cast<IDelegate*>(delegate)) {
        Engine::Log::Error("CoreUI: the delegate does not supply a canvas");
        delegate = nullptr;
    }
    m_delegate = delegate;
}

Engine::Canvas* CoreUI::GetCanvas() const {
    auto* delegate = dynamic_cast<IDelegate*>(m_delegate.Get());
    return delegate ? delegate->GetCanvas() : nullptr;
}

}  // namespace SVCore::UI
