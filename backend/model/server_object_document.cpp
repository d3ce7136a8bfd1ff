/*
 * Gives top-level records their shared fields and their rule for replacing a cached copy. The
 * partial parse fills just the document keys, which is enough to identify a record and compare its
 * age before the rest is parsed.
 */
#include "backend/model/server_object_document.h"

#include "backend/model/server_object_factory.h"

namespace SVServer::Requests {

const std::vector<std::string>& ServerObjectDocument::DocumentKeys() {
    // Each key must also be mapped in AddMappings, since ParseResponseForKeys skips unmapped ones.
    static const std::vector<std::string> keys{"object_id", "object_type", "deleted_on", "created_on", "updated_on"};
    return keys;
}

bool ServerObjectDocument::IsNewer(const ServerObjectBase* serverObjectBase) const {
    const auto* held = dynamic_cast<const ServerObjectDocument*>(serverObjectBase);
    // dynamic_cast gives null for a null pointer too, so both cases end here.
    if (!held) return true;
    if (held->DisableOverwriteCache()) return false;
    // Strictly later: with equal times the held record stays.
    return updatedOn > held->updatedOn;
}

void ServerObjectDocument::Initialise(const std::string& generatedID) {
    isTempObject = true;
    objectID = generatedID;
    objectType = Server::ServerObjectFactory::GetObjectType(*this);
}

void ServerObjectDocument::AddMappings(Server::MappingTable& table) const {
    table.AddMapping("object_id", &ServerObjectDocument::objectID);
    table.AddMapping("object_type", &ServerObjectDocument::objectType);
    table.AddMapping("deleted_on", &ServerObjectDocument::deletedOn);
    table.AddMapping("created_on", &ServerObjectDocument::createdOn);
    table.AddMapping("updated_on", &ServerObjectDocument::updatedOn);
    table.AddUnmappedField("isTempObject", &ServerObjectDocument::isTempObject);
}

void ServerObjectDocument::ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays) {
    ParseResponseForKeys(responseData, DocumentKeys(), initEmptyArrays);
}

}  // namespace SVServer::Requests
