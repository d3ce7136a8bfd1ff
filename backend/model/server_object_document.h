#pragma once
// Base of the top-level records: those the back end returns as hits or helper
// objects and that the object cache keeps by id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "backend/model/server_object_mappings.h"

namespace SVServer::Requests {

class ServerObjectDocument : public ServerObjectBase {
public:
    // First, so that it takes no word of its own (see ServerObjectBase).
    bool isTempObject = false;  // made locally, not yet known to the back end
    RecordText objectID;        // "object_id": the cache key of the record
    RecordText objectType;      // "object_type": the factory's type id
    int64_t deletedOn = 0;      // "deleted_on": ms since 1970 UTC, 0 when not deleted
    int64_t createdOn = 0;      // "created_on"
    int64_t updatedOn = 0;      // "updated_on": decides IsNewer

    // The five document keys, in registration order.
    static const std::vector<std::string>& DocumentKeys();

    // This (incoming) record replaces `serverObjectBase` (the one held) when
    // that is none or no document, or has an older "updated_on"; never when it
    // refuses to be overwritten.
    bool IsNewer(const ServerObjectBase* serverObjectBase) const override;
    // Makes the record a local temporary one with the given id and its class's type id.
    void Initialise(const std::string& generatedID) override;
    void AddMappings(Server::MappingTable& table) const override;
    // Parses the five document keys only.
    void ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays = false) override;
    std::optional<std::string> GetObjectID() const override { return objectID; }
    virtual bool DisableOverwriteCache() const { return false; }
};

}  // namespace SVServer::Requests
