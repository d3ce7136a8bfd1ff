#pragma once
// Base component of the framework's user-interface components and of the
// scene singletons. It remembers the cancel keys of the picture requests made
// through it and cancels them when the component is destroyed, so no success
// callback of a request it made runs after it is gone.

#include <string>
#include <vector>

#include "core/utils/web_image.h"
#include "engine/component.h"

namespace SVCore::Utils {

class BaseBehaviour : public Engine::Component {
public:
    BaseBehaviour() = default;
    // A copy makes its own requests: the original's keys are not copied.
    BaseBehaviour(const BaseBehaviour& other) : Engine::Component(other) {}

    // Remembers `cancelKey` (once; an empty key makes no request), then asks
    // WebImage::Request with the same arguments.
    void ImageRequest(const std::string& url, WebImage::SuccessCallback callback,
                      WebImage::FailedCallback failedCallback = nullptr,
                      WebImage::ProgressCallback progressCallback = nullptr,
                      const std::string& cancelKey = WebImage::DEFAULT_URL_CANCEL_KEY, double requestTimeout = -1.0);
    // Cancels every remembered key, in the order remembered, then forgets them.
    void CancelRequests();
    const std::vector<std::string>& ImageRequestKeys() const { return m_imageRequests; }

protected:
    // Cancels the component's requests; overrides that make requests call it first.
    void OnDestroy() override;

private:
    std::vector<std::string> m_imageRequests;
};

}  // namespace SVCore::Utils
