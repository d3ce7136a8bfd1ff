#pragma once
// Base of every full screen. The back button and the dark backdrop of a
// screen template pop the top screen.

#include "core/utils/base_behaviour.h"

namespace SVUserInterface {

class Screen : public SVCore::Utils::BaseBehaviour {
public:
    virtual void OnBackPressed();
    virtual void OnBlackClicked();
};

}  // namespace SVUserInterface
