#pragma once
// Base of every pop-up shown under the core canvas. Only the type exists so
// far: code that needs to tell pop-ups from screens looks for a component of
// this kind.

#include "engine/component.h"

namespace SVUserInterface {

class PopUpBase : public Engine::Component {
public:
    ~PopUpBase() override = default;
};

}  // namespace SVUserInterface
