#pragma once
// An invisible touch target: it takes part in pointer hit-testing like any
// graphic but draws nothing.

#include "engine/ui/graphic.h"

namespace SVCore::UI {

class NonDrawingGraphic : public Engine::Graphic {};

}  // namespace SVCore::UI
