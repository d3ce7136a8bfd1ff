#pragma once
// InputExtension: the engine's pointer position with both axes divided by the
// screen width, so that both axes share one scale.

#include "engine/math.h"

class InputExtension {
public:
    static Engine::Vector2 unescaledMousePosition();
};
