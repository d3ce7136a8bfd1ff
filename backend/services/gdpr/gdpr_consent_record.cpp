/*
 * Maps the consent record and its nested elements to their JSON keys.
 */
#include "backend/services/gdpr/gdpr_consent_record.h"

#include "backend/model/server_object_mappings.h"

namespace SVServer::Requests {

void GDPRConsentRecord::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("consents", &GDPRConsentRecord::consents);
}

// Does not call the base class, unlike the record above. The extra true argument marks the fields
// for the uploadable form that GDPROptions::UpdateArgs generates.
void GDPRConsentRecord::Element::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("consent_id", &Element::consentID, true);
    table.AddMapping("status", &Element::status, true);
    table.AddMapping("device_time", &Element::deviceTime, true);
}

}  // namespace SVServer::Requests
