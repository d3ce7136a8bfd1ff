/*
 * Adds the balances map to the keys inherited from the document base.
 */
#include "backend/services/bank/bank.h"

namespace SVServer::Requests {

void Bank::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("balances", &Bank::balances);
}

}  // namespace SVServer::Requests
