// The baked packaged cache: the copy in assets/ is what the baker makes of
// its JSON source today, and the baker refuses what it could not keep.

#include <gtest/gtest.h>

#include <string>

#include "backend/cache/cache_baker.h"
#include "backend/cache/cache_serializer.h"
#include "backend/client/game_server_interface.h"
#include "engine/resources.h"
#include "tests/backend/cache/cache_test_support.h"

namespace {

using namespace CacheTestTypes;
using SVServer::Server::CacheBaker;
using SVServer::Server::ServerCache;

// Bakes JSON cache source into framed bytes and reads them back with CacheSerializer. Bake returns
// the bytes, or nothing together with a reason in `error`. Object types have to be registered
// before baking, because an entry with an unknown type is refused. One test works on the packaged
// assets, the others on short JSON texts of their own.
class CacheBakerTest : public CacheTest {};

TEST_F(CacheBakerTest, PackagedCopyIsCurrent) {
    // The packaged source holds the game's own object types, so these must be known before Bake
    // runs.
    GameServerInterface().RegisterServerObjects();
    auto source = Engine::Resources::LoadText("Configs/pellor_cache_source");
    auto packaged = Engine::Resources::LoadBytes(ServerCache::BAKED_CACHE_RESOURCE);
    ASSERT_TRUE(source && packaged);
    std::string error;
    auto baked = CacheBaker::Bake(*source, error);
    ASSERT_TRUE(baked) << error;
    // Compares byte for byte, so baking must give the same output for the same source: a time
    // stamp or an unstable order in the result would fail here.
    EXPECT_EQ(*baked, *packaged) << "run the build: the baked cache is out of date";
    ServerCache cache;
    EXPECT_TRUE(ServerCache::CacheSerializer::ReadFramed(*packaged, cache));
}

TEST_F(CacheBakerTest, BakedRecordsAndAnswersReadBackMarkedForTheDisk) {
    std::string error;
    auto baked = CacheBaker::Bake(R"({"cached_objects": {"g": {"object_type": "gadget", "object_id": "g", "name": "n"}},
                                      "cached_requests": {"key": {"creation_time": 3, "order": ["g"], "hit_ids": ["g"]}}})",
                                  error);
    ASSERT_TRUE(baked) << error;
    ServerCache cache;
    auto content = ServerCache::CacheSerializer::ReadFramed(*baked, cache);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->cacheObjects.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<Gadget>(content->cacheObjects[0].second)->name, "n");
    ASSERT_EQ(content->cacheRequests.size(), 1u);
    // The time comes from the source text, not from the moment of baking.
    EXPECT_EQ(content->cacheRequests[0].second->GetCreationTime(), 3);
}

TEST_F(CacheBakerTest, RefusesWhatItCouldNotKeep) {
    // One reason for refusal per entry: a root that is no object, an unregistered type, a missing
    // type, and a saved request.
    const char* sources[] = {
        "[1, 2]",
        R"({"cached_objects": {"x": {"object_type": "not_registered"}}})",
        R"({"cached_objects": {"x": {"name": "no type"}}})",
        R"({"cached_queue": {"a": {"method": "PUT", "endpoint": "users",
                                   "request_data": {"args": {}, "time": 5, "uri": "u"}}}})",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::string error;
        EXPECT_FALSE(CacheBaker::Bake(source, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
