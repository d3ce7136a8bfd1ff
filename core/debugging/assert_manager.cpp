/*
 * Turns each reported error into a text and its digest, drops it if that digest was ignored, and
 * queues the rest for one reused dialog. The dialog's buttons call back here, which hides it and
 * pulls the next error from the queue.
 */
#include "core/debugging/assert_manager.h"

#include "core/utils/encryption.h"
#include "engine/game_object.h"

namespace SVCore::Debugging {

void AssertManager::HandleError(std::string_view system, std::string_view message) {
    std::string text = std::string(system) + "\n" + std::string(message);
    std::string digest = Utils::Encryption::CalculateMD5Hash(text);
    if (m_ignoreAsserts.count(digest)) return;
    m_pendingErrors.push_back({std::move(text), std::move(digest)});
    CheckForNextAssert();
}

bool AssertManager::CanShowNextAssert() const {
    // A dialog that was destroyed counts as free, just like a hidden one.
    const AssertDialog* dialog = m_assertDialog.Get();
    return !dialog || !dialog->GetGameObject()->ActiveSelf();
}

void AssertManager::CheckForNextAssert() {
    if (!CanShowNextAssert()) return;
    while (!m_pendingErrors.empty()) {
        ErrorContainer next = std::move(m_pendingErrors.front());
        m_pendingErrors.pop_front();
        // Checked again because the same text may have been queued twice before the first was
        // ignored.
        if (m_ignoreAsserts.count(next.encrypt)) continue;
        ShowAssert(next);
        return;
    }
}

void AssertManager::ShowAssert(const ErrorContainer& errorContainer) {
    if (!m_assertDialog) m_assertDialog = Engine::GameObject::Create("Assert")->AddComponent<AssertDialog>();
    AssertDialog* dialog = m_assertDialog.Get();
    dialog->GetGameObject()->SetActive(true);
    // The callbacks hold a handle, so a press after the manager is gone does nothing.
    Engine::Ref<AssertManager> self(this);
    dialog->Initialise(
        errorContainer, [self] { if (auto* m = self.Get()) m->AssertClosedCallback(); },
        [self](const std::string& digest) { if (auto* m = self.Get()) m->AssertIgnoreCallback(digest); });
}

void AssertManager::HideDialog() {
    if (AssertDialog* dialog = m_assertDialog.Get()) dialog->GetGameObject()->SetActive(false);
}

void AssertManager::AssertClosedCallback() {
    // Must come first: an active dialog would block the next assert.
    HideDialog();
    CheckForNextAssert();
}

void AssertManager::AssertIgnoreCallback(const std::string& encryptString) {
    // Stored before the next assert is shown, since encryptString refers to the dialog's own
    // error, which ShowAssert overwrites.
    m_ignoreAsserts.insert(encryptString);
    HideDialog();
    CheckForNextAssert();
}

}  // namespace SVCore::Debugging
