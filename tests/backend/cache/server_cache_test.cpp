// The object and request cache in memory: the newer-record rule, look-ups by
// ids, by request key and by search criteria, temporary records, clearing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/queue/queue_item.h"
#include "tests/backend/cache/cache_test_support.h"

namespace {

using namespace CacheTestTypes;
using SVServer::Server::CacheSearchCriteria;
using SVServer::Server::Request;
using SVServer::Server::ResponseObjectHandler;
using SVServer::Server::ServerCache;

// An empty name or kind leaves the field unset instead of storing an empty text. The search tests
// rely on this to tell a missing value from a present one.
std::shared_ptr<Gadget> MakeGadget(const std::string& id, int64_t updatedOn, const std::string& name = "",
                                   const std::string& kind = "") {
    auto gadget = std::make_shared<Gadget>();
    gadget->objectID = id;
    gadget->objectType = "gadget";
    gadget->updatedOn = updatedOn;
    if (!name.empty()) gadget->name = name;
    if (!kind.empty()) gadget->kind = kind;
    return gadget;
}

class ServerCacheTest : public CacheTest {
protected:
    // Stores a network answer. Calls that leave out the key all use "key", so a later one takes
    // the place of an earlier one in the request cache.
    ServerCache::HandlerPtr Answer(std::string_view resources, const Request& request = {},
                                   const std::string& key = "key") {
        return cache.CreateObjectHandler(Decode(resources), request, key);
    }
    ServerCache cache{&owner};
};

TEST_F(ServerCacheTest, NewerRecordRule) {
    struct Case {
        const char* name;
        int64_t heldUpdate;
        int64_t incomingUpdate;
        bool pinned;
        bool replaced;
    };
    const Case cases[] = {
        {"newer replaces", 5, 6, false, true},
        {"equal keeps", 5, 5, false, false},
        {"older keeps", 5, 4, false, false},
        {"pinned refuses", 5, 9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerCache fresh(&owner);
        // The clock moves from 1000 to 2000 between the two writes, so the created time shows
        // which write set it last.
        now = 1000;
        std::shared_ptr<ServerObjectDocument> held = MakeGadget("a", c.heldUpdate);
        if (c.pinned) {
            // The pinned record refuses a replacement even when the incoming update, 9, is newer
            // than its own 5.
            held = std::make_shared<PinnedGadget>();
            held->updatedOn = c.heldUpdate;
        }
        // Another entry goes in first, so "a" has the second place. A replacement that removed and
        // added the entry again would still pass with these two alone, but a move to the front
        // would not.
        fresh.SetObject("other", MakeGadget("other", 1));
        fresh.SetObject("a", held);
        fresh.SetCacheItemImportant("a", true);
        now = 2000;
        auto incoming = MakeGadget("a", c.incomingUpdate);
        // The returned item describes the incoming record even when the cache keeps the held one.
        // It also lacks the importance flag, which belongs to the stored entry.
        ServerCache::CacheItem returned = fresh.SetObject("a", incoming);
        EXPECT_EQ(returned.objectData, incoming);
        EXPECT_FALSE(returned.isImportant);
        auto item = fresh.GetObject("a");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->objectData == incoming, c.replaced);
        // Importance and position survive a write in all four cases, and the created time becomes
        // 2000 even when the held record stays.
        EXPECT_TRUE(item->isImportant);
        EXPECT_EQ(item->createdTime, 2000);
        EXPECT_EQ(fresh.GetCachedObjectIDs(), (std::vector<std::string>{"other", "a"}));
    }
}

TEST_F(ServerCacheTest, EntriesWithinATimeout) {
    cache.SetObject("a", MakeGadget("a", 1));
    now += 100;
    // The entry is 100 old. The limit is exclusive: 100 is below 101 and passes, but is not below
    // 100.
    EXPECT_TRUE(cache.GetObjectWithinTimeout("a", 101));
    EXPECT_FALSE(cache.GetObjectWithinTimeout("a", 100));
    EXPECT_FALSE(cache.GetObjectWithinTimeout("none", 1000));
    EXPECT_FALSE(cache.GetObject(std::optional<std::string>()));
}

TEST_F(ServerCacheTest, TemporaryRecordsAreCachedAtOnceWithDistinctIds) {
    auto first = cache.CreateServerObject<Gadget>();
    // Both records are created at the same clock value, so their ids end in the same time stamp
    // and must differ in the part before it.
    auto second = cache.CreateServerObject<Gadget>();
    ASSERT_TRUE(first->objectID && second->objectID);
    EXPECT_NE(*first->objectID, *second->objectID);
    const std::string stamp = std::to_string(now);
    EXPECT_EQ(first->objectID->substr(first->objectID->size() - stamp.size()), stamp);
    EXPECT_GT(first->objectID->size(), stamp.size());
    EXPECT_TRUE(first->isTempObject);
    EXPECT_EQ(first->objectType, "gadget");
    EXPECT_EQ(Cached(cache, *first->objectID), first);
    EXPECT_EQ(cache.GetObject(*first->objectID)->createdTime, now);
}

TEST_F(ServerCacheTest, RequestByIdsAnswersFromRecordsAndFilesTheAnswer) {
    Request request;
    request.cacheObjectIDs = std::vector<std::string>{"settings"};
    // Neither the record nor an answer under this key exists yet, so there is nothing to return.
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "settings-key"), nullptr);

    auto earlier = Answer(R"({"hits": {}, "order": []})", {}, "settings-key");
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "settings-key"), earlier);  // by key while the id is missing

    owner.offset = 10;
    // This answer is filed under the default key, not "settings-key". It matters here only because
    // it puts the settings record into the cache.
    Answer(R"({"settings": {"updated_on": 1500}})");
    auto handler = cache.GetCachedObjectHandler(request, "settings-key");
    ASSERT_NE(handler, nullptr);
    // Once the wanted record is present, a new answer built from it takes precedence over the
    // earlier one and replaces it under the key.
    EXPECT_NE(handler, earlier);
    EXPECT_EQ(handler->GetOrder(), std::vector<std::string>{"settings"});
    // The creation time comes from the record's update time and not from the moment the answer was
    // built.
    EXPECT_EQ(handler->GetCreationTime(), 1500);
    EXPECT_EQ(cache.GetCachedRequest("settings-key"), handler);

    // An update time in the future is capped at the server's clock: of now + 1000 and now + 10,
    // the smaller is used.
    cache.GetObject("settings")->objectData->updatedOn = now + 1000;
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "settings-key")->GetCreationTime(), now + 10);
}

TEST_F(ServerCacheTest, SearchWithoutMatchingRecordsGivesNoAnswer) {
    // The cached wallet satisfies the helper criteria, but helpers alone do not make an answer; a
    // hit is required.
    Answer(R"({"hits": {"w": {"object_type": "bank"}}, "order": ["w"]})", {}, "other");
    Request request;
    request.hitCacheSearch = CacheSearchCriteria::ForType<Gadget>();
    request.helperCacheSearch = std::vector<CacheSearchCriteria>{CacheSearchCriteria::ForType<Wallet>()};
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "search"), nullptr);
}

TEST_F(ServerCacheTest, SearchCriteriaMatchTextsOfTheFullForm) {
    // This gadget has no object id, so the helper below lists it as "(none)".
    cache.SetObject("s", std::make_shared<SpecialGadget>());
    cache.SetObject("a", MakeGadget("a", 1, "alpha", "tool"));
    cache.SetObject("b", MakeGadget("b", 1, "beta"));
    cache.SetObject("w", std::make_shared<Wallet>());
    auto ids = [](const std::vector<ServerCache::Record>& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r->objectID.value_or("(none)"));
        return out;
    };
    struct Case {
        const char* name;
        CacheSearchCriteria criteria;
        std::vector<std::string> expected;
    };
    // Criteria compare texts exactly, and all pairs must match. An expected none matches a field
    // that is unset, as "kind" is for "s" and "b", while a number in the record does not equal its
    // text form "0".
    const Case cases[] = {
        {"class and subclasses in cache order", CacheSearchCriteria::ForType<Gadget>(), {"(none)", "a", "b"}},
        {"subclass only", CacheSearchCriteria::ForType<SpecialGadget>(), {"(none)"}},
        {"text equal", CacheSearchCriteria::ForType<Gadget>({{"name", "beta"}}), {"b"}},
        {"case sensitive", CacheSearchCriteria::ForType<Gadget>({{"name", "Beta"}}), {}},
        {"missing equals none", CacheSearchCriteria::ForType<Gadget>({{"kind", std::nullopt}}), {"(none)", "b"}},
        {"number never matches", CacheSearchCriteria::ForType<Gadget>({{"level", "0"}}), {}},
        {"every pair", CacheSearchCriteria::ForType<Gadget>({{"name", "alpha"}, {"kind", "tool"}}), {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(cache.SearchCache(c.criteria)), c.expected);
    }
}

TEST_F(ServerCacheTest, SearchBuiltAnswerIsReusedByKeyUntilANetworkAnswerReplacesIt) {
    cache.SetObject("a", MakeGadget("a", 700));
    auto wallet = std::make_shared<Wallet>();
    wallet->objectID = "w";
    cache.SetObject("w", wallet);
    Request request;
    request.hitCacheSearch = CacheSearchCriteria::ForType<Gadget>();
    request.helperCacheSearch = std::vector<CacheSearchCriteria>{CacheSearchCriteria::ForType<Wallet>()};
    auto built = cache.GetCachedObjectHandler(request, "search");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetOrder(), std::vector<std::string>{"a"});
    EXPECT_EQ(built->GetHelperObjectIDs(), std::vector<std::string>{"w"});
    // Helpers count towards the creation time too: the wallet's 0 is used instead of the gadget's
    // 700.
    EXPECT_EQ(built->GetCreationTime(), 0);  // the wallet's "updated_on"

    // The new gadget matches the criteria, but the answer already filed under the key is reused as
    // it is, so "b" does not show up in it.
    cache.SetObject("b", MakeGadget("b", 800));
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "search"), built);
    EXPECT_EQ(built->GetOrder(), std::vector<std::string>{"a"});

    auto network = Answer(R"({"hits": {"c": {"object_type": "gadget"}}, "order": ["c"]})", request, "search");
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "search"), network);
}

TEST_F(ServerCacheTest, ReusedAnswerMergesSearchResultsWhenAsked) {
    auto network = Answer(R"({"hits": {"c": {"object_type": "gadget"}}, "order": ["c"]})");
    cache.SetObject("local", MakeGadget("local", 1));
    Request request;
    // The second argument asks for merging into a reused answer. The same handler is returned,
    // changed in place: "local" goes before "c", and "c" is not repeated although it matches too.
    request.hitCacheSearch = CacheSearchCriteria::ForType<Gadget>({}, true);
    EXPECT_EQ(cache.GetCachedObjectHandler(request, "key"), network);
    EXPECT_EQ(network->GetOrder(), (std::vector<std::string>{"local", "c"}));
}

TEST_F(ServerCacheTest, NetworkAnswerIsMarkedForTheDiskWhenTheRequestSaysSo) {
    Request request;
    request.cacheToDisk = true;
    // This record is never put into the cache. The handler only has to report its id as the
    // deleted dependant.
    auto dependant = MakeGadget("dep", 1);
    auto handler = cache.CreateObjectHandler(Decode(R"({"hits": {"a": {"object_type": "gadget"}}, "order": ["a"]})"),
                                             request, "key", dependant);
    EXPECT_TRUE(handler->ShouldWriteToDisk());
    // The request's disk setting reaches the cached records through the handler.
    EXPECT_TRUE(cache.GetObject("a")->isImportant);
    EXPECT_EQ(handler->DeletedDependantObjectID(), "dep");
    EXPECT_EQ(cache.GetCachedRequest("key"), handler);
}

TEST_F(ServerCacheTest, ClearKeepsWhatIsImportantOrMarked) {
    Request toDisk;
    toDisk.cacheToDisk = true;
    // The disk mark protects both this answer and its record "kept" from the clearing.
    Answer(R"({"hits": {"kept": {"object_type": "gadget"}}, "order": ["kept"]})", toDisk, "disk");
    Answer(R"({"hits": {"dropped": {"object_type": "gadget"}}, "order": ["dropped"]})", {}, "plain");
    auto important = Answer(R"({"hits": {}, "order": []})", {}, "important");
    // This answer has no records, so it shows that importance alone keeps a request entry.
    important->SetImportant(true);
    // A record a queued item depends on keeps itself and the answer under that item's key.
    Answer(R"({"hits": {"dep": {"object_type": "gadget"}}, "order": ["dep"]})", {}, "dependant-key");
    cache.GetObject("dep")->objectData->SetQueueItemDependancy(std::make_shared<SVServer::Server::QueueItem>());
    cache.Clear();
    // "dropped" and its answer have no mark of any kind and go. The survivors keep their order.
    EXPECT_EQ(cache.GetCachedObjectIDs(), (std::vector<std::string>{"kept", "dep"}));
    EXPECT_NE(cache.GetCachedRequest("dependant-key"), nullptr);
    EXPECT_NE(cache.GetCachedRequest("disk"), nullptr);
    EXPECT_NE(cache.GetCachedRequest("important"), nullptr);
    EXPECT_EQ(cache.GetCachedRequest("plain"), nullptr);
}

}  // namespace
