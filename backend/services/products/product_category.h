#pragma once
// A category of the store's catalogue. Type id "product_category".

#include <optional>
#include <string>

#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class ProductCategory : public ServerObjectDocument {
public:
    std::optional<std::string> name;  // "name"
    std::optional<std::string> code;  // "code"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
