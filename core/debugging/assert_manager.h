#pragma once
// Queues asserts and shows them one at a time in the assert dialog; an assert
// whose text was ignored once is never shown again. Nothing in the shipped
// system raises one.

#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "core/debugging/assert_dialog.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace SVCore::Debugging {

class AssertManager : public Engine::Component {
public:
    void HandleError(std::string_view system, std::string_view message);
    void CheckForNextAssert();
    bool CanShowNextAssert() const;
    void ShowAssert(const ErrorContainer& errorContainer);
    void AssertClosedCallback();
    void AssertIgnoreCallback(const std::string& encryptString);

    // The dialog, once created (a handle: the engine may destroy it).
    AssertDialog* Dialog() const { return m_assertDialog.Get(); }
    std::size_t PendingCount() const { return m_pendingErrors.size(); }

private:
    void HideDialog();

    std::deque<ErrorContainer> m_pendingErrors;
    Engine::Ref<AssertDialog> m_assertDialog;
    std::set<std::string> m_ignoreAsserts;
};

}  // namespace SVCore::Debugging
