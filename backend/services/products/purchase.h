#pragma once
// A purchase the back end recorded. Type id "purchase"; registered so that
// such objects in answers become records; nothing reads them.

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class Purchase : public ServerObjectDocument {
public:
    RecordText                 productCode;  // "product_code"
    bool isRestore = false;                  // "is_restore"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
