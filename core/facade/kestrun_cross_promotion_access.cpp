/*
 * Asks the cross-promotion display, looked up again on each call, to show a view; the manager
 * handle plays no part here.
 */
#include <functional>

#include "core/facade/kestrun.h"

namespace SVCore {

bool Kestrun::CrossPromotionAccess::TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) {
    ICrossPromotionDisplay* display = m_crossPromotionDisplay.Get();
    // False covers both a missing display and one that declined to show.
    return display && display->TryShowCrossPromotionAmbient(containerTransform);
}

bool Kestrun::CrossPromotionAccess::TryShowCrossPromotionBootInterstitial() {
    ICrossPromotionDisplay* display = m_crossPromotionDisplay.Get();
    return display && display->TryShowBootPromotionInterstitial(std::function<void()>());
}

}  // namespace SVCore
