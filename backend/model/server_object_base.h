#pragma once
// Base of every back-end record and of every settings section. A record class
// declares once, in AddMappings, which JSON key fills which of its fields; from
// that table this class alone parses decoded JSON into the fields and writes
// the fields back (full form, uploadable form, stored form).
//
// A record class looks like this:
//
//     class Level : public ServerObjectDocument {
//     public:
//         RecordText levelName;
//         void AddMappings(Server::MappingTable& table) const override {
//             ServerObjectDocument::AddMappings(table);
//             table.AddMapping("name", &Level::levelName);
//         }
//     };
//
// The table of a class is built the first time a record of the class needs it
// and is shared by every record of the class afterwards.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/field_type.h"
#include "core/json/json_value.h"

namespace SVServer::Server {
class MappingTable;
class QueueItem;
}  // namespace SVServer::Server

namespace SVServer::Requests {

class ServerObjectBase {
public:
    using JsonValue = SVCore::Utils::JsonValue;
    using JsonTable = SVCore::Utils::JsonTable;

    ServerObjectBase() = default;
    // A copy shares the source and the queue item the original holds; a move takes them.
    ServerObjectBase(const ServerObjectBase& other);
    ServerObjectBase(ServerObjectBase&& other) noexcept;
    ServerObjectBase& operator=(const ServerObjectBase& other);
    ServerObjectBase& operator=(ServerObjectBase&& other) noexcept;
    virtual ~ServerObjectBase();

    // ---- Overridable behaviour ----

    // Whether this record should replace `cacheData` in the object cache.
    virtual bool IsNewer(const ServerObjectBase* cacheData) const;
    virtual void Initialise(const std::string& objectID);
    // Registers the class's fields into its (still empty) table. A subclass
    // calls its base's AddMappings first.
    virtual void AddMappings(Server::MappingTable& table) const = 0;
    // The reduced parse used by ParseResponse without populateNow.
    virtual void ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays = false);
    virtual std::optional<std::string> GetObjectID() const;
    // Populates the record when needed; no record names dependencies.
    virtual std::optional<std::vector<std::string>> GetCacheDependecies();

    // The mapping table of this record's class, built on first use.
    const Server::MappingTable& GetMappings() const;

    // ---- Parsing ----

    // Keeps `responseData` as the record's source; with `populateNow` parses
    // every mapping, otherwise only ParseResponePartial.
    void ParseResponse(const JsonTable& responseData, bool populateNow);
    void ParseResponse(JsonTable&& responseData, bool populateNow);
    void ParseResponseInternal(const JsonTable& responseData, bool initEmptyArrays = false);
    // Parses the given server keys, in order; keys the class does not map are ignored.
    void ParseResponseForKeys(const JsonTable& responseData, const std::vector<std::string>& keysToParse,
                              bool initEmptyArrays = false);
    // Parses the kept source when the record is not yet populated.
    void Populate();
    bool IsPopulated() const { return m_populated; }
    // The kept source, or nullptr when the record has none.
    const JsonTable* GetResponseData() const { return m_responseData.GetTable(); }

    // ---- Writing ----

    // The fields as a JSON object: every mapped field (the full form, used by
    // cache searches and Clone) or only the uploadable ones (request bodies).
    JsonTable GenerateHashTable(bool onlyUploadableFields = true);
    void PopulateHashTable(JsonTable& table, bool onlyUploadableFields = true);
    // Copies `serverObject` into this record through its full form; empty
    // arrays are kept as empty arrays.
    void Clone(ServerObjectBase& serverObject);

    // Every declared field, with or without a JSON key, under its key or its
    // declared name; nested records in the same form, none as null. This is
    // how the cache file keeps a record; LoadStoredTable reads it back exactly
    // and leaves the record unpopulated and without a source object.
    JsonTable GenerateStoredTable();
    void LoadStoredTable(const JsonTable& table);

    // ---- Cache state ----

    void SetWriteToDisk() { m_writeToDisk = true; }
    bool ShouldWriteToDisk() const { return m_writeToDisk; }
    const std::shared_ptr<Server::QueueItem>& QueueItemDependancy() const;
    void SetQueueItemDependancy(std::shared_ptr<Server::QueueItem> item);

    // ---- Conversions ----

    // True for the three number kinds: Int, Long and Float.
    static bool IsNumber(Server::FieldKind checkType);
    // Converts a value of another kind into `expectedType`; false when no
    // conversion applies or the value does not fit. Numbers and text convert
    // with the invariant format ("." as decimal point, "," as digit-group
    // separator), whatever the device's locale. Bool never converts.
    static bool TryToCast(Server::FieldKind expectedType, const JsonValue& responseObject, JsonValue& objectValue);

private:
    // A record is mostly its fields, so what every record carries is kept
    // small: the source is a table or none (one word), the queue item, which
    // few records have, is kept apart by record (server_object_base.cpp), and
    // the flags come last, so a derived class's first small field fits after them.
    JsonValue m_responseData;
    bool m_populated = false;
    bool m_writeToDisk = false;
    bool m_hasQueueItem = false;  // the table of queue items holds one for this record
};

}  // namespace SVServer::Requests
