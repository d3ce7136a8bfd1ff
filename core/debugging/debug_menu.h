#pragma once
// The in-game debug menu. It is inert in this system: a scene object carrying
// it deletes itself when it starts.

#include "engine/component.h"

namespace SVDebug::DebugMenu {

class DebugMenu : public Engine::Component {
protected:
    void Start() override;
};

}  // namespace SVDebug::DebugMenu
