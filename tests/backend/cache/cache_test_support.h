/*
 * Supplies record classes, a scripted queue owner and a fixture for driving a cache without a real
 * queue behind it. Each record class that adds fields binds them to JSON member names in
 * AddMappings, and RegisterTypes ties the classes to type names in the object factory. CacheTest
 * brings the parts together: its SetUp registers the types and points the platform clock at a
 * member, and its owner can be handed to a ServerCache. Tests steer both by assigning to plain
 * fields between calls.
 */
#pragma once
// Record types, a scripted queue owner and a fixture shared by the tests of
// the object cache, the response handler and the cache files.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/cache/cache_owner.h"
#include "backend/cache/server_cache.h"
#include "backend/model/json.h"
#include "backend/model/server_object_document.h"
#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "backend/cache/response_object_handler.h"
#include "platform/clock.h"
#include "tests/support/service_fixture.h"

namespace CacheTestTypes {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Requests::ServerObjectDocument;
using SVServer::Server::MappingTable;

class Gadget : public ServerObjectDocument {
public:
    std::optional<std::string> name;
    std::optional<std::string> kind;
    int32_t level = 0;
    // The base call comes first and must stay: the mappings build up along the class chain, so an
    // override without it would lose whatever the base maps.
    void AddMappings(MappingTable& table) const override {
        ServerObjectDocument::AddMappings(table);
        table.AddMapping("name", &Gadget::name);
        table.AddMapping("kind", &Gadget::kind);
        table.AddMapping("level", &Gadget::level);
    }
};

// Counts as a Gadget in a dynamic cast, so Cached<Gadget> finds it, while Cached<SpecialGadget> on
// a plain Gadget gives null.
class SpecialGadget : public Gadget {
public:
    std::optional<std::string> bonus;
    void AddMappings(MappingTable& table) const override {
        Gadget::AddMappings(table);
        table.AddMapping("bonus", &SpecialGadget::bonus);
    }
};

// Refuses to be replaced in the cache.
class PinnedGadget : public Gadget {
public:
    bool DisableOverwriteCache() const override { return true; }
};

// Stands for the bank and the base inventory (the types an upgrade keeps).
class Wallet : public ServerObjectDocument {
public:
    int32_t coins = 0;
    void AddMappings(MappingTable& table) const override {
        ServerObjectDocument::AddMappings(table);
        table.AddMapping("coins", &Wallet::coins);
    }
};

class SettingsDocument : public ServerObjectDocument {
public:
    std::optional<JsonTable> sections;
    void AddMappings(MappingTable& table) const override {
        ServerObjectDocument::AddMappings(table);
        table.AddMapping("sections", &SettingsDocument::sections);
    }
};

// Never registered with the factory.
class Unregistered : public ServerObjectDocument {};

// Gadget and Wallet each go under two type names, so the C++ class alone does not tell which name
// a record came with. PinnedGadget gets no name here.
inline void RegisterTypes() {
    using SVServer::Server::ServerObjectFactory;
    ServerObjectFactory::RegisterType<Gadget>("gadget");
    ServerObjectFactory::RegisterType<SpecialGadget>("special_gadget");
    ServerObjectFactory::RegisterType<Wallet>("bank");
    ServerObjectFactory::RegisterType<Wallet>("base_inventory");
    ServerObjectFactory::RegisterType<Gadget>("product");
    ServerObjectFactory::RegisterType<SettingsDocument>("game");
}

// A record object as the back end sends it.
inline JsonTable RecordJson(const std::string& type, const std::string& id, int64_t updatedOn, JsonTable members = {}) {
    members.Set("object_type", type);
    members.Set("object_id", id);
    members.Set("updated_on", updatedOn);
    return members;
}

// Input that decodes to something other than a table, such as a bare 5, records a failure with the
// text and yields an empty table. The test carries on, because a fatal ASSERT cannot be used in a
// function that returns a value.
inline JsonTable Decode(std::string_view json) {
    JsonValue value = JSON::JsonDecode(json);
    EXPECT_TRUE(value.IsTable()) << json;
    return value.IsTable() ? value.AsTable() : JsonTable();
}

// The queue as the cache sees it, scripted by the test.
class TestOwner : public SVServer::Server::ICacheOwner {
public:
    int64_t offset = 0;
    bool frozen = false;
    bool acceptQueued = true;
    std::vector<SVServer::Server::Request> toSave;
    std::vector<SVServer::Server::Request> queued;

    int64_t GetUTCOffset() const override { return offset; }
    bool AreRequestsFrozen() const override { return frozen; }
    std::vector<SVServer::Server::Request> GetRequestsToSave() const override { return toSave; }
    // Every offered request is recorded in queued, but only an accepted one joins toSave and so
    // shows up in the next GetRequestsToSave. With acceptQueued false, one offer adds one entry to
    // queued and none to toSave. The copy must precede the move, which empties the parameter.
    bool QueueSavedRequest(SVServer::Server::Request request) override {
        queued.push_back(request);
        if (acceptQueued) toSave.push_back(std::move(request));
        return acceptQueued;
    }
    // One key serves for all items, so tests cannot tell items apart by it.
    std::string GetQueueKey(const SVServer::Server::QueueItem&) const override { return "dependant-key"; }
};

// A fresh store, data root and factory; the device clock stands at `now`.
class CacheTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        RegisterTypes();
        // The lambda reads the member on each call, so assigning to now in a test moves the clock
        // at once. It holds the fixture's pointer and must not be called after the fixture is
        // gone.
        Platform::Clock::SetNowSource([this] { return now; });
    }

    // Null has two meanings here: the cache returned no item for the id, or the item's object is
    // not a T.
    template <class T = ServerObjectDocument>
    std::shared_ptr<T> Cached(SVServer::Server::ServerCache& cache, const std::string& id) {
        auto item = cache.GetObject(id);
        return item ? std::dynamic_pointer_cast<T>(item->objectData) : nullptr;
    }

    int64_t now = 1'700'000'000'000;
    TestOwner owner;
};

}  // namespace CacheTestTypes
