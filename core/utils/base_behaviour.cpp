/*
 * Keeps a list of distinct cancel keys, which ImageRequest fills and CancelRequests empties, also
 * on destruction.
 */
#include "core/utils/base_behaviour.h"

#include <algorithm>

namespace SVCore::Utils {

void BaseBehaviour::ImageRequest(const std::string& url, WebImage::SuccessCallback callback,
                                 WebImage::FailedCallback failedCallback, WebImage::ProgressCallback progressCallback,
                                 const std::string& cancelKey, double requestTimeout) {
    // Requests sharing a key are listed once, as one CancelRequest call is made per key. A key
    // stays listed after its request completes, until CancelRequests clears the list.
    if (!cancelKey.empty() && std::find(m_imageRequests.begin(), m_imageRequests.end(), cancelKey) == m_imageRequests.end())
        m_imageRequests.push_back(cancelKey);
    WebImage::Request(url, std::move(callback), std::move(failedCallback), std::move(progressCallback), cancelKey,
                      requestTimeout);
}

void BaseBehaviour::CancelRequests() {
    for (const std::string& key : m_imageRequests) WebImage::CancelRequest(key);
    m_imageRequests.clear();
}

void BaseBehaviour::OnDestroy() { CancelRequests(); }

}  // namespace SVCore::Utils
