#pragma once
// Gates the player's touches: samples the engine's pointer buttons once per
// frame for the configured number of fingers, and answers only while no
// advertisement is showing (when so configured) and no pop-up of a listed
// class is open. This-frame answers hold from the sampling (early in the
// frame phase) until the end of that frame, after every late-frame callback:
// a routine of the controller clears them in the end-of-frame pass.

#include <string>
#include <vector>

#include "core/events/event.h"
#include "core/facade/module_interfaces.h"
#include "core/input/core_input_interface.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace SVUserInterface {
class PopUpBase;
}

namespace SVCore::Input {

class SVInputController : public Engine::Component, public IInputController {
public:
    static constexpr int EXECUTION_ORDER = -5000;
    int ExecutionOrder() const override { return EXECUTION_ORDER; }

    // Copies the interface's settings and starts listening; none leaves the
    // defaults (one finger, ads withhold input, no listed pop-ups).
    void Initialise(const CoreInputInterface* coreInputInterface);

    bool GetMouseButtonDown(int button) const override { return AllowInput(m_mouseDownThisFrame, button); }
    bool GetMouseButton(int button) const override { return AllowInput(m_mouseDown, button); }
    bool GetMouseButtonUp(int button) const override { return AllowInput(m_mouseUpThisFrame, button); }
    bool AllowInput(const std::vector<bool>& array, int index) const;
    bool ShowingPopUp() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnPopupShown(SVUserInterface::PopUpBase* popup);
    void OnPopupClosed(SVUserInterface::PopUpBase* popup);
    void Unsubscribe();
    void ClearThisFrame();
    Engine::Routine ClearAtEndOfFrame();

    std::vector<bool> m_mouseDown;
    std::vector<bool> m_mouseDownThisFrame;
    std::vector<bool> m_mouseUpThisFrame;
    bool m_interstitialShowing = false;
    // Open pop-ups of listed classes; handles, as the engine destroys them.
    std::vector<Engine::Ref<SVUserInterface::PopUpBase>> m_showingPopUps;
    int m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    std::vector<std::string> m_popUpsToStopInput;
    std::vector<Events::EventToken> m_tokens;
    Engine::RoutineHandle m_clearRoutine;
};

}  // namespace SVCore::Input
