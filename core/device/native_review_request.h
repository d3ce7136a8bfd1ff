#pragma once
// The platform's in-app review prompt. This platform has none: the request
// waits one frame and ends without calling either callback.

#include <functional>

#include "engine/routine.h"

namespace SVCore {

class NativeReviewRequest {
public:
    // Run it on a host component (StartRoutine).
    static Engine::Routine RequestReview(std::function<void()> failedCallback, std::function<void()> showedCallback);
};

}  // namespace SVCore
