#pragma once
// MatchBoxCollider: a marker that scenes may carry; it has no behaviour.

#include "engine/component.h"

class MatchBoxCollider : public Engine::Component {};
