/*
 * Passes the consent check on to the module while it is live.
 */
#include <functional>

#include "core/facade/kestrun.h"

namespace SVCore {

void Kestrun::GDPRAccess::CheckGPDR() {
    if (IGDPRManager* gdpr = m_gdprManager.Get()) gdpr->CheckGPDR();
}

}  // namespace SVCore
