#pragma once
// TreasureBase: the base component of a stage's treasure, which the game
// manager holds as the current stage's treasure. Here only the type; the
// lock-on distance, the collection and the vault join it later.

#include "engine/component.h"

class TreasureBase : public Engine::Component {};
