#pragma once
// The first scene's configuration of input gating: how many fingers are
// sampled, whether advertisements withhold input, and the pop-up kinds whose
// open pop-ups withhold input, named by their full dotted class names
// ("SVCore.UI.PopUpForceConnection"); a derived class does not match.

#include <string>
#include <vector>

#include "engine/component.h"

namespace SVCore::Input {

class CoreInputInterface : public Engine::Component {
public:
    int GetMaxFingerCount() const { return m_maxFingerCount; }
    bool GetStopInputDuringAds() const { return m_stopInputDuringAds; }
    const std::vector<std::string>& GetPopUpsToStopInput() const { return m_popUpsToStopInput; }

    void SetMaxFingerCount(int count) { m_maxFingerCount = count; }
    void SetStopInputDuringAds(bool value) { m_stopInputDuringAds = value; }
    void SetPopUpsToStopInput(std::vector<std::string> classNames) { m_popUpsToStopInput = std::move(classNames); }

private:
    int m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    std::vector<std::string> m_popUpsToStopInput;
};

}  // namespace SVCore::Input
