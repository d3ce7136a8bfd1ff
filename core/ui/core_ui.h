#pragma once
// The core user interface's canvas lookup: pop-ups are shown under the canvas
// that the core's interface component (the delegate) supplies.
//
// Lifetime rule: the delegate is a scene component held through a handle; once
// the engine destroys it, GetCanvas answers none as if no delegate was set.

#include "core/facade/handle_target.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"

namespace SVCore::UI {

class CoreUI : public SVCore::HandleTarget {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual Engine::Canvas* GetCanvas() = 0;
    };

    // `delegate` must be a component implementing IDelegate (or none).
    void SetDelegate(Engine::Component* delegate);
    // The delegate's canvas, or none without a live delegate.
    Engine::Canvas* GetCanvas() const;

private:
    Engine::Ref<Engine::Component> m_delegate;
};

}  // namespace SVCore::UI
