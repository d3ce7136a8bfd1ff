#pragma once
// One virtual currency of the catalogue. Type id "currency".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_document.h"
#include "backend/services/bank/purchase_rule.h"

namespace SVServer::Requests {

class Currency : public ServerObjectDocument {
public:
    std::optional<std::vector<std::shared_ptr<PurchaseRule>>> purchaseRules;  // "purchase_rules"
    std::optional<std::string> name;                                          // "name"
    std::optional<std::string> plural;                                        // "plural"
    std::optional<std::string> code;      // "code": the key of Bank::balances
    int32_t giftedAtRegistration = 0;     // "gifted_at_registration": given to a new player
    std::optional<std::string> imageUrl;  // "image_url"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
