#include "core/utils/base_behaviour.h"

namespace SVCore::Utils {

void BaseBehaviour::RememberImageRequest(std::string cancelKey) { m_imageRequests.push_back(std::move(cancelKey)); }

void BaseBehaviour::CancelRequests() {
    // The picture loader hooks in here: each key's pending requests are dropped.
    m_imageRequests.clear();
}

void BaseBehaviour::OnDestroy() { CancelRequests(); }

}  // namespace SVCore::Utils
