#pragma once
// The consent module as the player handler sees it: it receives the consent
// record of every player answer (none when the answer holds none). The module
// lives in a higher layer and implements this; the handler holds it through a
// handle, so a module that is gone is not called.

#include <memory>

#include "backend/services/gdpr/gdpr_consent_record.h"
#include "core/handles/handle_target.h"

namespace SVServer::Player {

class IGDPRManager : public SVCore::HandleTarget {
public:
    virtual ~IGDPRManager() = default;
    virtual void SetConsentRecord(const std::shared_ptr<Requests::GDPRConsentRecord>& record) = 0;
};

}  // namespace SVServer::Player
