#pragma once
// The view's haptic feedback as a stand-in: on a device the application's
// view performs a short vibration for a feedback constant; here every request
// is recorded, so a front end or a test can read back what was asked.
// Main thread only.

#include <cstdint>
#include <vector>

namespace Platform {

class HapticFeedback {
public:
    // The platform's feedback constant for a virtual key press.
    static constexpr int32_t VIRTUAL_KEY = 1;

    // The view performs the feedback; true when it was accepted (always, here).
    static bool PerformHapticFeedback(int32_t feedbackConstant);

    // Every constant asked for, in order.
    static const std::vector<int32_t>& Performed();
    static void Reset();
};

}  // namespace Platform
