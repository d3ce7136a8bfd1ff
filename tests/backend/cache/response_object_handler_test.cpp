// The response object handler: normalisation of the "resources" forms, hit
// order, helper objects, typed accessors, fallback and merging.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/events/server_events.h"
#include "tests/backend/cache/cache_test_support.h"

namespace {

using namespace CacheTestTypes;
using SVServer::Server::CacheSearchCriteria;
using SVServer::Server::ResponseObjectHandler;
using SVServer::Server::ServerCache;

class ResponseObjectHandlerTest : public CacheTest {
protected:
    // Handlers made here share the fixture's cache, so records from an earlier call in the same
    // test are still there for a later one, even when the earlier handler was discarded.
    std::shared_ptr<ResponseObjectHandler> Read(std::string_view resources) {
        return std::make_shared<ResponseObjectHandler>(Decode(resources), cache);
    }
    ServerCache cache{&owner};
};

// One input form with the expected results. The order may name ids that have no record, whereas
// hitIDs and helperIDs list only those for which a record was made.
struct FormCase {
    const char* name;
    const char* resources;
    std::vector<std::string> order;
    std::vector<std::string> hitIDs;
    std::vector<std::string> helperIDs;
    std::optional<std::string> creationKey;
};

TEST_F(ResponseObjectHandlerTest, ResourceFormsAreNormalised) {
    // In the single object form, "object_id" names the member that holds the record, so X becomes
    // the only hit. In the loose form, "w" becomes a helper because it is an object of a
    // registered type, while the number "n" is dropped.
    const FormCase cases[] = {
        {"standard", R"({"hits": {"a": {"object_type": "gadget", "object_id": "a"}}, "order": ["a"],
                         "helper_objects": {"h": {"object_type": "gadget", "object_id": "h"}}, "creation_key": "k"})",
         {"a"}, {"a"}, {"h"}, "k"},
        {"single object", R"({"object_id": "X", "X": {"object_type": "gadget", "object_id": "X"}})", {"X"}, {"X"}, {}, {}},
        {"settings helper", R"({"settings": {"sections": {"ads": {}}}})", {}, {}, {"settings"}, {}},
        {"loose members become helpers", R"({"hits": {}, "order": [], "w": {"object_type": "bank", "object_id": "w"},
                                            "n": 5})", {}, {}, {"w"}, {}},
        {"order id without entry", R"({"hits": {"a": {"object_type": "gadget", "object_id": "a"}}, "order": ["a", "gone"]})",
         {"a", "gone"}, {"a"}, {}, {}},
        {"unregistered type", R"({"hits": {"a": {"object_type": "nope"}}, "order": ["a"]})", {"a"}, {}, {}, {}},
        // The normalisation adds an empty order, so hits outside it make no record.
        {"hits without order", R"({"hits": {"a": {"object_type": "gadget"}}, "helper_objects": {}})", {}, {}, {}, {}},
        {"extra key wins", R"({"hits": {}, "order": [], "creation_key": "top", "extra_data": {"creation_key": "extra"}})",
         {}, {}, {}, "extra"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases reuse the id "a". A new cache for each keeps a record of an earlier case
        // from answering for a later one, such as the unregistered type, which must give no hit
        // id.
        ServerCache fresh(&owner);
        ResponseObjectHandler handler(Decode(c.resources), fresh);
        EXPECT_EQ(handler.GetOrder(), c.order);
        EXPECT_EQ(handler.GetHitObjectIDs(), c.hitIDs);
        EXPECT_EQ(handler.GetHelperObjectIDs(), c.helperIDs);
        EXPECT_EQ(handler.GetCreationKey(), c.creationKey);
        // The two counts differ when an ordered id has no record: for the order "a", "gone" with
        // only "a" present, GetNumHits gives 2 and GetNumHitIDs gives 1.
        EXPECT_EQ(handler.GetNumHits(), static_cast<int32_t>(c.order.size()));
        EXPECT_EQ(handler.GetNumHitIDs(), static_cast<int32_t>(c.hitIDs.size()));
        EXPECT_EQ(handler.GetCreationTime(), now);
    }
}

TEST_F(ResponseObjectHandlerTest, SettingsHelperBecomesTheSettingsDocument) {
    // The input carries a type and an id of its own. Both must be overridden by the fixed "game"
    // and "settings", and the sections must survive the change.
    auto handler = Read(R"({"settings": {"object_type": "gadget", "object_id": "other", "sections": {"ads": {"on": true}}}})");
    auto settings = handler->GetHelperObject<SettingsDocument>("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectType, "game");
    EXPECT_EQ(settings->objectID, "settings");
    ASSERT_TRUE(settings->sections.has_value());
    EXPECT_TRUE(settings->sections->Contains("ads"));
    // The document is also filed in the cache, so it can be found there without the handler.
    EXPECT_NE(Cached<SettingsDocument>(cache, "settings"), nullptr);
}

TEST_F(ResponseObjectHandlerTest, RecordIsFiledUnderItsHitKey) {
    // The hit key and the record's "object_id" differ on purpose. The key decides where the record
    // is filed, and nothing may appear under "own".
    auto handler = Read(R"({"hits": {"key": {"object_type": "gadget", "object_id": "own", "name": "n"}}, "order": ["key"]})");
    EXPECT_NE(Cached(cache, "key"), nullptr);
    EXPECT_EQ(Cached(cache, "own"), nullptr);
    EXPECT_EQ(handler->GetObjectId(), "key");
    EXPECT_EQ(handler->GetHit<Gadget>("key")->name, "n");
}

TEST_F(ResponseObjectHandlerTest, IndexOutsideTheOrderAndMissingEntriesGiveNone) {
    // The order has two ids but only the first has a record. Index 1 is thus within range yet
    // empty, while -1 and 2, the value of GetNumHits, lie just outside at either end.
    auto handler = Read(R"({"hits": {"a": {"object_type": "gadget"}}, "order": ["a", "gone"]})");
    EXPECT_NE(handler->GetHitFromIndex(0), nullptr);
    EXPECT_EQ(handler->GetHitFromIndex(1), nullptr);
    EXPECT_EQ(handler->GetHitFromIndex(-1), nullptr);
    EXPECT_EQ(handler->GetHitFromIndex(handler->GetNumHits()), nullptr);
    EXPECT_EQ(handler->GetHit("gone"), nullptr);
    EXPECT_EQ(handler->GetHelperObject("a"), nullptr);  // a hit, not a helper
    // Index 0 holds a gadget, so asking for another class gives null instead of a wrongly typed
    // record.
    EXPECT_EQ(handler->GetHitFromIndex<Wallet>(0), nullptr);
    // The handler takes its own id from its hits, so an empty order leaves it with none.
    EXPECT_EQ(Read(R"({"hits": {}, "order": []})")->GetObjectId(), std::nullopt);
}

TEST_F(ResponseObjectHandlerTest, EqualUpdateKeepsTheCachedRecordWhileTheFallbackHoldsTheNewOne) {
    Read(R"({"hits": {"a": {"object_type": "gadget", "updated_on": 5, "name": "old"}}, "order": ["a"]})");
    // Both answers carry "updated_on" 5. As 5 is not newer than 5, the cache keeps "old", and the
    // incoming "new" is reachable only through the second handler's fallback.
    auto second = Read(R"({"hits": {"a": {"object_type": "gadget", "updated_on": 5, "name": "new"}}, "order": ["a"]})");
    EXPECT_EQ(second->GetHit<Gadget>("a")->name, "old");
    EXPECT_EQ(std::dynamic_pointer_cast<Gadget>(second->GetCacheFallbackObject("a"))->name, "new");
    // 6 is newer than 5, so this answer replaces the cached record, and the second handler sees
    // the change without being rebuilt.
    auto third = Read(R"({"hits": {"a": {"object_type": "gadget", "updated_on": 6, "name": "newer"}}, "order": ["a"]})");
    EXPECT_EQ(second->GetHit<Gadget>("a")->name, "newer");  // reads through the cache
}

TEST_F(ResponseObjectHandlerTest, ExtraDataEventFiresAfterTheRecordsAreCached) {
    bool held = false;
    SVCore::Utils::JsonTable seen;
    // The subscription must come before Read, because the event is raised while the handler is
    // being constructed. The look-ups run inside the callback to prove that the hit and the helper
    // are already cached at that moment.
    SVServer::Events::ServerEvents::ExtraData.Subscribe([&](const JsonTable& extra) {
        held = cache.GetObject("a").has_value() && cache.GetObject("h").has_value();
        seen = extra;
    });
    Read(R"({"hits": {"a": {"object_type": "gadget"}}, "order": ["a"], "helper_objects": {"h": {"object_type": "bank"}},
             "extra_data": {"freeze_requests": 1}})");
    EXPECT_TRUE(held);
    EXPECT_TRUE(seen.Contains("freeze_requests"));
}

TEST_F(ResponseObjectHandlerTest, TypedHelperAccessorsFollowTheClassTree) {
    auto handler = Read(R"({"hits": {}, "order": [], "helper_objects": {
        "w": {"object_type": "bank"}, "g": {"object_type": "gadget"}, "s": {"object_type": "special_gadget"},
        "bad": 3, "unknown": {"object_type": "nope"}}})");
    // "bad" is not an object and "unknown" has an unregistered type, so neither becomes a helper.
    // The others keep the order of the input.
    EXPECT_EQ(handler->GetHelperObjectIDs(), (std::vector<std::string>{"w", "g", "s"}));
    // The list accessor accepts subclasses, so it returns both "g" and "s".
    auto gadgets = handler->GetHelperObjects<Gadget>();
    ASSERT_EQ(gadgets.size(), 2u);
    EXPECT_EQ(gadgets[0]->objectType, "gadget");
    EXPECT_EQ(gadgets[1]->objectType, "special_gadget");
    // The dictionary accessor takes the exact class only: "s" is a special gadget and stays out,
    // which leaves one entry.
    auto exact = handler->GetHelperObjectsDictionary<Gadget>();
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_TRUE(exact.count("g"));
    EXPECT_EQ(handler->GetHelperObject<SpecialGadget>()->objectType, "special_gadget");
    // Without a key the accessor looks for a helper of the requested class and gives null when
    // there is none.
    EXPECT_EQ(handler->GetHelperObject<SettingsDocument>(), nullptr);
    EXPECT_EQ(handler->GetHelperObject<Gadget>("w"), nullptr);
    // Keyless accessors skip ids the cache dropped; keyed ones use the fallback.
    cache.RemoveObject("g");
    // Of the two gadgets found before, only "s" is still cached.
    EXPECT_EQ(handler->GetHelperObjects<Gadget>().size(), 1u);
    EXPECT_NE(handler->GetHelperObject<Gadget>("g"), nullptr);
}

TEST_F(ResponseObjectHandlerTest, DiskMarkSetsAndClearsTheImportanceOfEveryRecord) {
    auto handler = Read(R"({"hits": {"a": {"object_type": "gadget"}}, "order": ["a"],
                             "helper_objects": {"h": {"object_type": "bank"}}})");
    // The mark is passed on to the cache entries of hits and helpers alike. Clearing it below must
    // undo both, or entries would stay important after their answer no longer is.
    handler->SetWriteToDisk(true);
    EXPECT_TRUE(cache.GetObject("a")->isImportant);
    EXPECT_TRUE(cache.GetObject("h")->isImportant);
    handler->SetWriteToDisk(false);
    EXPECT_FALSE(handler->ShouldWriteToDisk());
    EXPECT_FALSE(cache.GetObject("a")->isImportant);
    EXPECT_FALSE(cache.GetObject("h")->isImportant);
    // Importance set on the handler itself reaches the cached records as well.
    handler->SetImportant(true);
    EXPECT_TRUE(handler->IsImportant());
    EXPECT_TRUE(cache.GetObject("a")->isImportant);
}

TEST_F(ResponseObjectHandlerTest, HandlerOutlivingItsCacheAnswersFromTheFallback) {
    std::shared_ptr<ResponseObjectHandler> handler;
    {
        // The cache is destroyed at the end of this block while the handler lives on, so nothing
        // the handler does afterwards may depend on the cache object.
        ServerCache shortLived(&owner);
        handler = std::make_shared<ResponseObjectHandler>(
            Decode(R"({"hits": {"a": {"object_type": "gadget", "name": "kept"}}, "order": ["a"]})"), shortLived);
    }
    EXPECT_EQ(handler->GetHit<Gadget>("a")->name, "kept");
    // These three calls normally work on the cache. With the cache gone they must have no effect
    // on the order.
    handler->SetWriteToDisk(true);
    handler->UpdateFromCacheFallback();
    handler->SearchCache(CacheSearchCriteria::ForType<Gadget>(), std::nullopt);
    EXPECT_EQ(handler->GetOrder(), std::vector<std::string>{"a"});
}

TEST_F(ResponseObjectHandlerTest, SearchMergesCachedRecordsBeforeTheOrderAndAsHelpers) {
    // The returned handler is discarded, but its three records stay in the shared cache for the
    // search below to find.
    Read(R"({"hits": {"g1": {"object_type": "gadget", "object_id": "g1"}, "g2": {"object_type": "gadget", "object_id": "g2"},
                      "w": {"object_type": "bank", "object_id": "w"}}, "order": ["g1", "g2", "w"]})");
    auto handler = Read(R"({"hits": {"g3": {"object_type": "gadget", "object_id": "g3"}}, "order": ["g3"]})");
    // The wallet is looked up by the helper criteria, so it joins the helpers and not the order,
    // although it was a hit in the first answer.
    std::vector<CacheSearchCriteria> helpers{CacheSearchCriteria::ForType<Wallet>()};
    handler->SearchCache(CacheSearchCriteria::ForType<Gadget>(), helpers);
    // Found g1, g2, g3 in cache order, reversed, g3 already a hit.
    EXPECT_EQ(handler->GetOrder(), (std::vector<std::string>{"g2", "g1", "g3"}));
    EXPECT_EQ(handler->GetHelperObjectIDs(), std::vector<std::string>{"w"});
    auto unchanged = Read(R"({"hits": {}, "order": ["x"]})");
    // Without hit criteria the order stays as it was, even if helper criteria are given.
    unchanged->SearchCache(std::nullopt, helpers);
    EXPECT_EQ(unchanged->GetOrder(), std::vector<std::string>{"x"});
}

TEST_F(ResponseObjectHandlerTest, DroppedTemporaryRecordsLeaveTheOrder) {
    auto temp = cache.CreateServerObject<Gadget>();
    // This constructor takes finished records instead of decoded JSON; their ids form the order.
    auto handler = std::make_shared<ResponseObjectHandler>(std::vector<ServerCache::Record>{temp}, std::nullopt, cache);
    auto withMissing = Read(R"({"hits": {}, "order": ["missing"]})");
    // The search puts the temporary gadget before "missing", so the order now mixes an id that has
    // a record with one that never had any.
    withMissing->SearchCache(CacheSearchCriteria::ForType<Gadget>(), std::nullopt);
    ASSERT_EQ(withMissing->GetOrder().size(), 2u);
    // The local pointer keeps the gadget itself alive, so the handlers must notice the removal
    // from the cache, not the end of the object.
    cache.RemoveObject(*temp->objectID);
    handler->CheckForRemovedObjects();
    EXPECT_TRUE(handler->GetOrder().empty());
    // An order with ids that have no record still loses the dropped temporary one.
    withMissing->CheckForRemovedObjects();
    EXPECT_EQ(withMissing->GetOrder(), std::vector<std::string>{"missing"});
}

TEST_F(ResponseObjectHandlerTest, DeletedHitsAreRemoved) {
    // Only "b" carries a deletion time. It must leave both the order and the hit ids, with "a" and
    // "c" keeping their relative places.
    auto handler = Read(R"({"hits": {"a": {"object_type": "gadget"}, "b": {"object_type": "gadget", "deleted_on": 9},
                                       "c": {"object_type": "gadget"}}, "order": ["a", "b", "c"]})");
    handler->RemoveDeletedHits();
    EXPECT_EQ(handler->GetOrder(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(handler->GetHitObjectIDs(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ResponseObjectHandlerTest, LegacyObjectFormRoundTrips) {
    // The order includes "z", which has no record, to show that such an id also survives the round
    // trip.
    auto handler = Read(R"({"hits": {"a": {"object_type": "gadget"}}, "order": ["a", "z"],
                             "helper_objects": {"h": {"object_type": "bank"}}, "creation_key": "k"})");
    JsonTable table = handler->GenerateHashTable();
    // Producing the table has a side effect: the records it covers are marked for writing to disk.
    EXPECT_TRUE(cache.GetObject("a")->objectData->ShouldWriteToDisk());
    // The second handler reads into the same cache. This is why the hit "a" can be compared by
    // pointer below and not just by content.
    ResponseObjectHandler back(cache);
    back.LoadFromHashtable(table);
    EXPECT_EQ(back.GetCreationTime(), now);
    EXPECT_EQ(back.GetOrder(), handler->GetOrder());
    EXPECT_EQ(back.GetHitObjectIDs(), handler->GetHitObjectIDs());
    EXPECT_EQ(back.GetHelperObjectIDs(), handler->GetHelperObjectIDs());
    EXPECT_EQ(back.GetHit("a"), handler->GetHit("a"));
    ResponseObjectHandler narrow(cache);
    // A stored creation time is taken as it is, here 12, and an order element that is not a text,
    // here 3, is skipped without losing the rest.
    narrow.LoadFromHashtable(Decode(R"({"creation_time": 12, "order": ["a", 3]})"));
    EXPECT_EQ(narrow.GetCreationTime(), 12);
    EXPECT_EQ(narrow.GetOrder(), std::vector<std::string>{"a"});
}

TEST_F(ResponseObjectHandlerTest, DebugTextNeverShowsTheCreationKey) {
    auto handler = Read(R"({"hits": {}, "order": [], "creation_key": "secret-key"})");
    // The text must still be useful for debugging, so the creation time is expected in it while
    // the key is not.
    const std::string text = handler->ToString();
    EXPECT_EQ(text.find("secret-key"), std::string::npos);
    EXPECT_NE(text.find(std::to_string(now)), std::string::npos);
}

TEST_F(ResponseObjectHandlerTest, CreationTimeFollowsTheServerClock) {
    // The offset must be set before Read, as the creation time is fixed when the handler is built:
    // local time plus 2500.
    owner.offset = 2500;
    EXPECT_EQ(Read(R"({"hits": {}, "order": []})")->GetCreationTime(), now + 2500);
}

}  // namespace
