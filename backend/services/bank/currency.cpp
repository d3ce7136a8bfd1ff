/*
 * Maps the catalogue fields of a currency on top of the inherited document keys.
 */
#include "backend/services/bank/currency.h"

namespace SVServer::Requests {

void Currency::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    // The member is optional, so having no rule list stays distinct from having an empty one.
    table.AddMapping("purchase_rules", &Currency::purchaseRules);
    table.AddMapping("name", &Currency::name);
    table.AddMapping("plural", &Currency::plural);
    table.AddMapping("code", &Currency::code);
    table.AddMapping("gifted_at_registration", &Currency::giftedAtRegistration);
    table.AddMapping("image_url", &Currency::imageUrl);
}

}  // namespace SVServer::Requests
