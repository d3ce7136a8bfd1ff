/*
 * Fills the review request with a one-frame coroutine; the co_await is what makes it one.
 */
#include "core/device/native_review_request.h"

namespace SVCore {

Engine::Routine NativeReviewRequest::RequestReview(std::function<void()> failedCallback,
                                                   std::function<void()> showedCallback) {
    (void)failedCallback;
    (void)showedCallback;
    co_await Engine::NextFrame();
}

}  // namespace SVCore
