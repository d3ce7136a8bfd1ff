#pragma once
// A core canvas for tests that show pop-ups: a canvas object whose component
// is the core UI's delegate, and the facade's core access registered with
// that core UI alone (no save data, statistics or device facts). Make it after
// the engine is fresh (in SetUp); it must outlive the pop-ups it shows.

#include "core/ui/core_ui.h"
#include "engine/ui/canvas.h"

namespace TestSupport {

class CoreCanvas {
public:
    CoreCanvas();
    Engine::Canvas* Canvas() const { return m_canvas; }

private:
    SVCore::UI::CoreUI m_coreUI;
    Engine::Canvas* m_canvas = nullptr;
};

}  // namespace TestSupport
