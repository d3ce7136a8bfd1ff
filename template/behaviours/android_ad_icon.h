#pragma once
// AndroidAdIcon: a marker that scenes may carry; it has no behaviour.

#include "core/utils/base_behaviour.h"

class AndroidAdIcon : public SVCore::Utils::BaseBehaviour {};
