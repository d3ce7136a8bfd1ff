#pragma once
// A category of the store's catalogue. Type id "product_category".

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class ProductCategory : public ServerObjectDocument {
public:
    RecordText                 name;  // "name"
    RecordText                 code;  // "code"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
