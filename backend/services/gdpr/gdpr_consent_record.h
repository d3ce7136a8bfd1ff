#pragma once
// The player's answers to the privacy-consent prompt, one record per player
// (type id "gdpr_consent_record"), delivered as a helper object of the player
// answer. Its elements are the only uploadable records of the system.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class GDPRConsentRecord : public ServerObjectDocument {
public:
    class Element : public ServerObjectBase {
    public:
        // Which consent: the policy version answered, or "device_constent".
        RecordText                 consentID;
        // "consented", "refused"; the back end may send "admin_revoked".
        RecordText                 status;
        // When the player answered: device time, ms since 1970 UTC.
        int64_t deviceTime = 0;

        void AddMappings(Server::MappingTable& table) const override;
    };

    static constexpr const char* TYPE_ID = "gdpr_consent_record";

    std::optional<std::vector<std::shared_ptr<Element>>> consents;

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
