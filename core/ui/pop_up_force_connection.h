#pragma once
// Holds the player while the device is offline: about once per second of game
// time it asks whether the device is online again and then closes itself. The
// back button does not close it.

#include "core/ui/pop_up_base.h"

namespace SVCore::UI {

class PopUpForceConnection : public SVUserInterface::PopUpBase {
public:
    static constexpr float CHECK_TIME = 1.0f;
    bool AllowHardBackButtonPress() const override { return false; }

protected:
    void Update() override;

private:
    float m_timer = CHECK_TIME;
};

}  // namespace SVCore::UI
