/*
 * Records haptic requests in one shared list, duplicates included, until Reset clears it.
 */
#include "platform/device/haptic_feedback.h"

#include "platform/reset_hooks.h"

namespace Platform {

namespace {
std::vector<int32_t>& PerformedList() {
    static std::vector<int32_t> s_performed;
    return s_performed;
}

[[maybe_unused]] const bool s_resetRegistered =
    ResetHooks::Add(ResetHooks::Scope::Device, &HapticFeedback::Reset);
}  // namespace

bool HapticFeedback::PerformHapticFeedback(int32_t feedbackConstant) {
    PerformedList().push_back(feedbackConstant);
    return true;
}

// Refers to the live list: later requests appear in it and Reset empties it.
const std::vector<int32_t>& HapticFeedback::Performed() { return PerformedList(); }

void HapticFeedback::Reset() { PerformedList().clear(); }

}  // namespace Platform
