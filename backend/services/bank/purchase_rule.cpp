/*
 * Maps the three rule fields after the document keys; the two integers start at 0 and have no
 * separate state for an absent value.
 */
#include "backend/services/bank/purchase_rule.h"

namespace SVServer::Requests {

void PurchaseRule::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("product_code", &PurchaseRule::productCode);
    table.AddMapping("multiplier", &PurchaseRule::multiplier);
    table.AddMapping("quantity", &PurchaseRule::quantity);
}

}  // namespace SVServer::Requests
