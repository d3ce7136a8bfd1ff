#pragma once
// A marker on objects of builds without in-app purchases; it has no behaviour.

#include "engine/component.h"

namespace SVMarket {

class NoIAPS : public Engine::Component {
public:
    // Registers "SVMarket.NoIAPS" (no fields).
    static void RegisterComponentType();
};

}  // namespace SVMarket
