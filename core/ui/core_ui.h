#pragma once
// The core user interface: the templates of the core's own pop-ups and the
// core canvas that every pop-up is shown under, all supplied by the delegate
// (the first scene's CoreUIInterface).
//
// Lifetime rule: the delegate is a scene component held through a handle; once
// the engine destroys it, the core UI answers as if no delegate was set.

#include <functional>
#include <memory>
#include <string>

#include "core/facade/module_interfaces.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"

namespace SVCore::UI {

class CoreUI : public SVCore::ICoreUI {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual std::shared_ptr<const Engine::Prefab> GetInfoPopUp() = 0;
        virtual std::shared_ptr<const Engine::Prefab> GetForceConnectionPopUp() = 0;
        virtual Engine::Canvas* GetCanvas() = 0;
    };

    // `delegate` must be a component implementing IDelegate (or none).
    void Initialise(Engine::Component* delegate);
    void SetDelegate(Engine::Component* delegate) { Initialise(delegate); }
    // The live delegate, or none.
    IDelegate* Delegate() const;
    // The delegate's canvas, or none without a live delegate.
    Engine::Canvas* GetCanvas() const override;
    // Shows the information pop-up; a non-empty override replaces its body
    // text. Nothing (and no callback, ever) without a delegate or template;
    // a delegate without a template is logged as an error, once.
    void ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText) override;

private:
    Engine::Ref<Engine::Component> m_delegate;
    bool m_reportedMissingInfoTemplate = false;
};

}  // namespace SVCore::UI
