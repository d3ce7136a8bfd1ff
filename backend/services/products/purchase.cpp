/*
 * Ties a recorded purchase's product code and restore flag to their JSON keys, after its document
 * base's entries.
 */
#include "backend/services/products/purchase.h"

namespace SVServer::Requests {

void Purchase::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("product_code", &Purchase::productCode);
    table.AddMapping("is_restore", &Purchase::isRestore);
}

}  // namespace SVServer::Requests
