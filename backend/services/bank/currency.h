#pragma once
// One virtual currency of the catalogue. Type id "currency".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"
#include "backend/services/bank/purchase_rule.h"

namespace SVServer::Requests {

class Currency : public ServerObjectDocument {
public:
    std::optional<std::vector<std::shared_ptr<PurchaseRule>>> purchaseRules;  // "purchase_rules"
    RecordText                 name;                                          // "name"
    RecordText                 plural;                                        // "plural"
    RecordText                 code;      // "code": the key of Bank::balances
    int32_t giftedAtRegistration = 0;     // "gifted_at_registration": given to a new player
    RecordText                 imageUrl;  // "image_url"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
