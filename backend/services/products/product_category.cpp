/*
 * Ties a category's name and code to their JSON keys, after the entries of its document base.
 */
#include "backend/services/products/product_category.h"

namespace SVServer::Requests {

void ProductCategory::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("name", &ProductCategory::name);
    table.AddMapping("code", &ProductCategory::code);
}

}  // namespace SVServer::Requests
