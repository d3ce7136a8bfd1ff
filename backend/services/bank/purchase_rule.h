#pragma once
// A purchase rule of a currency or an inventory item. Type id "purchase_rule";
// inside a Currency or InventoryItem answer it is parsed as an array element,
// document keys included when the element carries them.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class PurchaseRule : public ServerObjectDocument {
public:
    RecordText                 productCode;  // "product_code": the product the rule refers to
    int32_t multiplier = 0;                  // "multiplier"
    int32_t quantity = 0;                    // "quantity"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
