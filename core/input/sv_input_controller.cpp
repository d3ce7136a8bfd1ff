/*
 * Samples the engine's buttons into per-finger flags on each Update and decides in AllowInput
 * whether a flag may be seen. Initialise sizes the flags and subscribes to the advertisement and
 * pop-up events that close and open the gate. A routine started in OnEnable wipes the press and
 * release flags at the end of each frame, while held flags stay until the next sample. OnDestroy
 * ends the subscriptions.
 */
#include "core/input/sv_input_controller.h"

#include <algorithm>

#include "core/events/ad_events.h"
#include "core/events/core_events.h"
#include "core/input/system_back_key.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/input.h"
#include "engine/type_name.h"

namespace SVCore::Input {

using Events::CoreEvents;
using SVAds::AdEvents;

void SVInputController::Initialise(const CoreInputInterface* coreInputInterface) {
    // Without a configuration the current values stay in force, and the flags and subscriptions
    // are still set up.
    if (coreInputInterface) {
        // A negative count becomes 0 here, because the cast to an unsigned size below would turn
        // -1 into an enormous length.
        m_maxFingerCount = std::max(0, coreInputInterface->GetMaxFingerCount());
        m_popUpsToStopInput = coreInputInterface->GetPopUpsToStopInput();
        m_stopInputDuringAds = coreInputInterface->GetStopInputDuringAds();
    }
    m_showingPopUps.clear();
    const auto fingers = static_cast<std::size_t>(m_maxFingerCount);
    m_mouseDown.assign(fingers, false);
    m_mouseDownThisFrame.assign(fingers, false);
    m_mouseUpThisFrame.assign(fingers, false);

    // Drops the subscriptions of an earlier call, so that initialising twice does not handle each
    // event twice. The order of the pushes that follow is the order Unsubscribe relies on.
    Unsubscribe();
    m_tokens.push_back(AdEvents::AdStartedShow.Subscribe([this] {
        // The setting only governs raising the flag; the handlers below lower it unconditionally.
        if (m_stopInputDuringAds) m_interstitialShowing = true;
    }));
    m_tokens.push_back(AdEvents::AdShown.Subscribe([this](const std::string&) {
        // A touch held when the advertisement took over does not carry on.
        Engine::Input::ResetInputAxes();
        m_interstitialShowing = false;
    }));
    m_tokens.push_back(AdEvents::AdFailedShow.Subscribe([this] { m_interstitialShowing = false; }));
    m_tokens.push_back(CoreEvents::PopupShown.Subscribe(this, &SVInputController::OnPopupShown));
    m_tokens.push_back(CoreEvents::PopupClosed.Subscribe(this, &SVInputController::OnPopupClosed));
}

void SVInputController::OnPopupShown(SVUserInterface::PopUpBase* popup) {
    if (!popup) return;
    // Dereferencing makes typeid report the pop-up's actual class rather than PopUpBase, and the
    // comparison is with that exact name.
    const std::string shown = Engine::TypeNameOf(typeid(*popup));
    if (std::find(m_popUpsToStopInput.begin(), m_popUpsToStopInput.end(), shown) != m_popUpsToStopInput.end())
        m_showingPopUps.emplace_back(popup);
}

void SVInputController::OnPopupClosed(SVUserInterface::PopUpBase* popup) {
    auto it = std::find_if(m_showingPopUps.begin(), m_showingPopUps.end(),
                           [popup](const Engine::Ref<SVUserInterface::PopUpBase>& r) { return r.Get() == popup; });
    // Removes one entry per close, so a pop-up announced twice must close twice. One that was not
    // listed changes nothing.
    if (it != m_showingPopUps.end()) m_showingPopUps.erase(it);
}

bool SVInputController::ShowingPopUp() const {
    // Entries whose reference tests false do not count, so a list that is not empty does not by
    // itself withhold input.
    return std::any_of(m_showingPopUps.begin(), m_showingPopUps.end(),
                       [](const Engine::Ref<SVUserInterface::PopUpBase>& r) { return static_cast<bool>(r); });
}

bool SVInputController::AllowInput(const std::vector<bool>& array, int index) const {
    // Fingers beyond the configured count answer false: with a count of 1, index 1 is already
    // outside.
    if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return false;
    if (!array[static_cast<std::size_t>(index)]) return false;
    // The gate applies on reading, not on sampling, so the flags keep following the device while
    // input is withheld.
    return !m_interstitialShowing && !ShowingPopUp();
}

void SVInputController::Update() {
    // The device's back key reaches the service layer as the core's event
    // (once per press, also where the bootstrap's back-key listener runs).
    SystemBackKey::RaiseIfPressed();
    for (std::size_t at = 0; at < m_mouseDown.size(); ++at) {
        const int i = static_cast<int>(at);
        m_mouseDownThisFrame[at] = Engine::Input::GetMouseButtonDown(i);
        m_mouseDown[at] = Engine::Input::GetMouseButton(i);
        m_mouseUpThisFrame[at] = Engine::Input::GetMouseButtonUp(i);
    }
}

void SVInputController::ClearThisFrame() {
    // The held flags are left alone, since a hold spans frames.
    std::fill(m_mouseDownThisFrame.begin(), m_mouseDownThisFrame.end(), false);
    std::fill(m_mouseUpThisFrame.begin(), m_mouseUpThisFrame.end(), false);
}

Engine::Routine SVInputController::ClearAtEndOfFrame() {
    for (;;) {
        // Waiting before clearing leaves the flags from Update readable for the rest of the frame.
        co_await Engine::EndOfFrame();
        ClearThisFrame();
    }
}

void SVInputController::OnEnable() {
    // The routine ends when the object goes inactive; it starts again here.
    if (!m_clearRoutine.IsRunning()) m_clearRoutine = StartRoutine(ClearAtEndOfFrame());
}

void SVInputController::OnDisable() {
    // Not sampled while disabled: no press or release may outlive this frame.
    ClearThisFrame();
}

void SVInputController::Unsubscribe() {
    // Tokens are matched to events by position, so a new subscription needs this count, the
    // indexes and the order in Initialise changed together. Before the first Initialise there is
    // nothing to release.
    if (m_tokens.size() == 5) {
        AdEvents::AdStartedShow.Unsubscribe(m_tokens[0]);
        AdEvents::AdShown.Unsubscribe(m_tokens[1]);
        AdEvents::AdFailedShow.Unsubscribe(m_tokens[2]);
        CoreEvents::PopupShown.Unsubscribe(m_tokens[3]);
        CoreEvents::PopupClosed.Unsubscribe(m_tokens[4]);
    }
    m_tokens.clear();
}

// The handlers hold a bare pointer to this controller, so an event raised after its destruction
// would otherwise call into a dead object.
void SVInputController::OnDestroy() { Unsubscribe(); }

}  // namespace SVCore::Input
