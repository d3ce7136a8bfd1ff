#pragma once
// How the object cache finds records for a request: every cached record whose
// class is `type` or derives from it and whose full form (every mapped field,
// ServerObjectBase::GenerateHashTable(false)) holds, under each key of
// `fieldData`, a text equal to the expected one. A member that is missing,
// null or not a text counts as none and matches only an expected none; an
// empty `fieldData` lets every record of the class match.
//
//     auto criteria = CacheSearchCriteria::ForType<Level>({{"level_type", "endstage"}});

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "backend/model/server_object_document.h"

namespace SVServer::Server {

class CacheSearchCriteria {
public:
    using FieldData = std::map<std::string, std::optional<std::string>>;

    template <class T>
    static CacheSearchCriteria ForType(FieldData fieldData = {}, bool includeInServerResponse = false) {
        static_assert(std::is_base_of_v<Requests::ServerObjectDocument, T>, "the cache holds documents");
        return CacheSearchCriteria(std::type_index(typeid(T)), &IsOf<T>, std::move(fieldData), includeInServerResponse);
    }

    // The class of a record is `type` or derives from it.
    bool IsOfType(const Requests::ServerObjectDocument& record) const { return m_isOfType(record); }
    // IsOfType and every pair of fieldData (builds the record's full form).
    bool Matches(Requests::ServerObjectDocument& record) const;

    std::type_index type;
    FieldData fieldData;
    // Matching cached records are merged into network answers and reused
    // answers of the request (ResponseObjectHandler::SearchCache).
    bool includeInServerResponse = false;

private:
    using TypeTest = bool (*)(const Requests::ServerObjectDocument&);
    CacheSearchCriteria(std::type_index t, TypeTest test, FieldData data, bool include)
        : type(t), fieldData(std::move(data)), includeInServerResponse(include), m_isOfType(test) {}
    template <class T>
    static bool IsOf(const Requests::ServerObjectDocument& record) {
        return dynamic_cast<const T*>(&record) != nullptr;
    }

    TypeTest m_isOfType;
};

}  // namespace SVServer::Server
