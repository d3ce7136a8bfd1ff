/*
 * Keeps a count of outstanding requests: an added request shows the widget's own object and the
 * linked ones, and the removal that ends the count hides them.
 */
#include "core/ui/widgets/loading_spinner_widget.h"

namespace SVCore::UI {

void LoadingSpinnerWidget::AddRequest() {
    ++m_numPendingRequests;
    ActivateSpinner(true);
}

void LoadingSpinnerWidget::RemoveRequest() {
    // A surplus removal takes the count to -1; setting it back to zero lets the next AddRequest
    // start from one.
    if (--m_numPendingRequests > 0) return;
    m_numPendingRequests = 0;
    ActivateSpinner(false);
}

void LoadingSpinnerWidget::Clear() {
    m_numPendingRequests = 0;
    ActivateSpinner(false);
}

void LoadingSpinnerWidget::ActivateTurnOnObjects(bool activate) {
    for (const auto& object : m_turnOnObjects)
        if (Engine::GameObject* go = object.Get()) go->SetActive(activate);
}

void LoadingSpinnerWidget::ActivateSpinner(bool activate) {
    ActivateTurnOnObjects(activate);
    GetGameObject()->SetActive(activate);
}

}  // namespace SVCore::UI
