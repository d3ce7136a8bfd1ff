#pragma once
// Base component of the framework's user-interface components and of the
// scene singletons. It remembers the cancel keys of the picture requests made
// through it and drops them when the component is destroyed.

#include <string>
#include <vector>

#include "engine/component.h"

namespace SVCore::Utils {

class BaseBehaviour : public Engine::Component {
public:
    // Cancels every remembered request, in the order remembered, then forgets them.
    void CancelRequests();
    const std::vector<std::string>& ImageRequestKeys() const { return m_imageRequests; }

protected:
    // Remembers a cancel key of a request made through this component.
    void RememberImageRequest(std::string cancelKey);
    // Cancels the component's requests; overrides that make requests call it first.
    void OnDestroy() override;

private:
    std::vector<std::string> m_imageRequests;
};

}  // namespace SVCore::Utils
