// The cache files: round trips, the two generations and their rotation, the
// override key, older forms, damaged and hostile files, the crash between
// write and rename, the packaged cache, saved requests and the upgrade rule.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/cache/cache_serializer.h"
#include "backend/services/products/product.h"
#include "engine/resources.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/codec/gzip.h"
#include "platform/storage/key_value_store.h"
#include "tests/backend/cache/cache_test_support.h"

namespace {

using namespace CacheTestTypes;
using Platform::FileSystem::Bytes;
using SVServer::Server::Request;
using SVServer::Server::ResponseObjectHandler;
using SVServer::Server::ServerCache;
using Serializer = ServerCache::CacheSerializer;

// Writes cache files, damages or rearranges them, and checks what a fresh ServerCache makes of
// them at start. The common path is Fill, which puts a disk-marked answer into a cache, then
// framing and writing its content under a chosen file name, then LoadedName, whose gadget name
// tells which file was used. The tests share the data directory, the asset root, the key-value
// store and `owner`, which stands in for the request queue: `toSave` is what a write stores,
// `queued` what a load hands back. The upgrade tests add a packaged cache beside an old file.
constexpr const char* GEN1 = "pellor_cache.dat.gz1";
constexpr const char* GEN2 = "pellor_cache.dat.gz2";

// Gives the fields values that differ from empty or zero, so one lost on the way through the file
// shows in the comparison; the time is too large for 32 bits. The action is set only when given,
// because an absent action and an empty one are different values.
Request SavedRequest(const std::string& endpoint, const std::string& action = "") {
    Request request;
    request.method = "PUT";
    request.endpoint = endpoint;
    request.uriObject = "player1";
    if (!action.empty()) request.action = action;
    request.requestHash = "signature";
    request.utcOffset = 42;
    request.requestData.args.Set("granted", true);
    request.requestData.args.Set("list", JsonList{JsonValue(1), JsonValue("two")});
    request.requestData.time = 123456789012;
    request.requestData.uri = "https://host:743/" + endpoint;
    request.retryRequestFromDisk = true;
    return request;
}

class CacheFileTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        // Points resources at this test's own directory, which starts without a packaged cache.
        // Otherwise a real one could be loaded and hide that the files under test were not read.
        Engine::Resources::SetRoot(m_assets.Path());
        dataPath = Platform::DataRoot::PersistentDataPath();
    }
    void TearDown() override {
        // The resource root outlives the fixture; left set, later tests would look for their
        // assets in this test's directory.
        Engine::Resources::SetRoot({});
        CacheTest::TearDown();
    }

    std::string DataFile(const std::string& name) const { return Platform::FileSystem::Join(dataPath, name); }
    bool Has(const std::string& name) const { return Platform::FileSystem::Exists(DataFile(name)); }
    // A missing file reads as empty bytes, just like an empty one; Has tells the two apart.
    Bytes Read(const std::string& name) const { return Platform::FileSystem::ReadFile(DataFile(name)).value_or(Bytes{}); }
    void Write(const std::string& name, const Bytes& bytes) const {
        ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(DataFile(name), bytes));
    }
    void WriteAsset(const std::string& path, const Bytes& bytes) const {
        const std::string full = Platform::FileSystem::Join(m_assets.Path(), path);
        // Asset paths contain folders such as "Configs", which do not exist yet in a fresh
        // directory.
        Platform::FileSystem::CreateDirectories(std::filesystem::path(full).parent_path().string());
        ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(full, bytes));
    }
    void WriteAssetText(const std::string& path, std::string_view text) const {
        WriteAsset(path, Bytes(text.begin(), text.end()));
    }

    // A cache holding one disk-marked answer with a gadget named `name`.
    void Fill(ServerCache& cache, const std::string& name, const std::string& id = "g") {
        Request request;
        // This flag gets the answer and its gadget into the file; an answer made without it stays
        // in memory.
        request.cacheToDisk = true;
        // Name and id are pasted into the JSON as they are, so they must not contain quotes or
        // backslashes. The creation key is there for the test that looks for it in the file.
        cache.CreateObjectHandler(Decode(R"({"hits": {")" + id + R"(": {"object_type": "gadget", "object_id": ")" + id +
                                         R"(", "name": ")" + name + R"(", "updated_on": 7}}, "order": [")" + id +
                                         R"("], "creation_key": "very-secret"})"),
                                  request, "answer-" + id);
    }
    // The framed file of a cache holding one gadget named `name`.
    Bytes FramedWith(const std::string& name, const std::string& id = "g") {
        ServerCache source;
        Fill(source, name, id);
        return FramedOf(source);
    }
    // Follows the steps of a write without touching the disk: gather the content, serialize it to
    // a graph, frame the graph. A failure is reported with ADD_FAILURE and gives empty bytes,
    // because ASSERT cannot be used in a function that returns a value.
    Bytes FramedOf(ServerCache& source) {
        std::string error;
        auto graph = source.GatherContent().Serialize(error);
        if (!graph) {
            ADD_FAILURE() << "the content did not serialize: " << error;
            return {};
        }
        return Serializer::Frame(*graph);
    }
    // The gadget name a fresh cache reads at start, or "(none)".
    std::string LoadedName(const std::string& id = "g") {
        // Uses a new cache for every call, so the name can come only from the files. The call is
        // not a pure read: a load may delete unreadable files, reset the override key and hand
        // saved requests to `owner`.
        ServerCache cache(&owner);
        cache.LoadCache();
        loadedGeneration = cache.GetFileToLoadGeneration();
        auto gadget = Cached<Gadget>(cache, id);
        return gadget && gadget->name ? *gadget->name : "(none)";
    }

    std::string dataPath;
    // Second result of LoadedName: 1 or 2 for the generation that was read, and 4 when an override
    // started at 2 and neither 2 nor 3 could be used.
    int32_t loadedGeneration = 0;
    TestSupport::TempDir m_assets{"heist-assets"};
};

TEST_F(CacheFileTest, RoundTripKeepsRecordsAnswersAndSavedRequests) {
    {
        ServerCache cache(&owner);
        Fill(cache, "kept");
        // This answer is not marked for the disk, so neither it nor its helper object "w" may
        // appear after the reload.
        auto helperAnswer = cache.CreateObjectHandler(
            Decode(R"({"hits": {}, "order": ["x"], "helper_objects": {"w": {"object_type": "bank", "coins": 5}}})"),
            Request{}, "plain");
        ASSERT_NE(helperAnswer, nullptr);
        cache.SetObject("loose", std::make_shared<Gadget>());  // not marked: not written
        owner.toSave = {SavedRequest("users", "consent")};
        ASSERT_TRUE(cache.WriteOutSerializeCache());
    }
    ASSERT_TRUE(Has(GEN1));
    // The first write finds no older file to move, so there is no second generation yet.
    EXPECT_FALSE(Has(GEN2));
    owner.toSave.clear();

    ServerCache cache(&owner);
    cache.LoadCache();
    EXPECT_EQ(cache.GetCachedObjectIDs(), std::vector<std::string>{"g"});
    auto answer = cache.GetCachedRequest("answer-g");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(cache.GetCachedRequest("plain"), nullptr);
    // The disk mark has to survive the reload; without it the next write would drop everything
    // that this start had read.
    EXPECT_TRUE(answer->ShouldWriteToDisk());
    EXPECT_TRUE(cache.GetObject("g")->isImportant);
    EXPECT_EQ(answer->GetCreationTime(), now);
    EXPECT_EQ(answer->GetCreationKey(), std::nullopt);
    EXPECT_EQ(answer->GetOrder(), std::vector<std::string>{"g"});
    auto gadget = answer->GetHit<Gadget>("g");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->name, "kept");
    EXPECT_EQ(gadget->updatedOn, 7);
    // The file holds the mapped fields and not the raw response, so a record read from it has no
    // response data and counts as not populated.
    EXPECT_FALSE(gadget->IsPopulated());
    EXPECT_EQ(gadget->GetResponseData(), nullptr);

    ASSERT_EQ(owner.queued.size(), 1u);
    const Request& back = owner.queued[0];
    const Request original = SavedRequest("users", "consent");
    EXPECT_EQ(back.method, original.method);
    EXPECT_EQ(back.endpoint, original.endpoint);
    EXPECT_EQ(back.uriObject, original.uriObject);
    EXPECT_EQ(back.action, original.action);
    EXPECT_EQ(back.requestHash, original.requestHash);
    EXPECT_EQ(back.utcOffset, original.utcOffset);
    EXPECT_EQ(back.requestData.args, original.requestData.args);
    EXPECT_EQ(back.requestData.time, original.requestData.time);
    EXPECT_EQ(back.requestData.uri, original.requestData.uri);
    EXPECT_TRUE(back.retryRequestFromDisk);
}

TEST_F(CacheFileTest, CreationKeyNeverReachesTheFile) {
    ServerCache cache(&owner);
    Fill(cache, "n");
    ASSERT_TRUE(cache.WriteOutSerializeCache());
    // The content is compressed inside the frame. Searching the file as it lies on disk would not
    // find the key even if it were there.
    auto graph = Serializer::Unframe(Read(GEN1));
    ASSERT_TRUE(graph);
    const std::string text(graph->begin(), graph->end());
    EXPECT_EQ(text.find("very-secret"), std::string::npos);
}

TEST_F(CacheFileTest, WritesRotateTwoGenerations) {
    ServerCache cache(&owner);
    Fill(cache, "first");
    ASSERT_TRUE(cache.WriteOutSerializeCache());
    Fill(cache, "second");
    // Both answers carry updated_on 7, so the second one is no newer than the record already held.
    // With the time cleared and the record removed, the next Fill has to store the new name.
    cache.GetObject("g")->objectData->updatedOn = 0;  // force the new record in
    cache.RemoveObject("g");
    Fill(cache, "second");
    ASSERT_TRUE(cache.WriteOutSerializeCache());
    ServerCache reader;
    auto second = Serializer::ReadFramed(Read(GEN2), reader);
    auto first = Serializer::ReadFramed(Read(GEN1), reader);
    ASSERT_TRUE(first && second);
    // The second write moved the first file to generation 2 before putting its own in generation
    // 1, so the older content is under the higher number.
    EXPECT_EQ(std::dynamic_pointer_cast<Gadget>(second->cacheObjects.at(0).second)->name, "first");
    EXPECT_EQ(std::dynamic_pointer_cast<Gadget>(first->cacheObjects.at(0).second)->name, "second");
}

TEST_F(CacheFileTest, WriteWithOnlyTheSecondGenerationLeavesItUnchanged) {
    const Bytes old = FramedWith("old");
    Write(GEN2, old);
    ServerCache cache(&owner);
    Fill(cache, "new");
    ASSERT_TRUE(cache.WriteOutSerializeCache());
    // With no first generation there is nothing to rotate, and the file in second place is the
    // only older copy; it must stay byte for byte.
    EXPECT_EQ(Read(GEN2), old);
    EXPECT_TRUE(Has(GEN1));
}

TEST_F(CacheFileTest, DamagedFirstGenerationFallsBackToTheSecond) {
    const Bytes good = FramedWith("second");
    Bytes truncated = FramedWith("first");
    truncated.resize(truncated.size() / 2);
    Bytes hostile = FramedWith("first");
    // The frame starts with the expanded length in four bytes, lowest first: ff ff ff 7f reads as
    // 0x7fffffff, or 2147483647.
    hostile[0] = hostile[1] = hostile[2] = 0xff;
    hostile[3] = 0x7f;  // 2 GiB
    Bytes negative = FramedWith("first");
    // Sets the top bit of the highest byte, which makes the length negative when read as a signed
    // 32-bit number.
    negative[3] = 0x80;
    Bytes large = FramedWith("first");
    // The bytes 00 00 80 0c read as 0x0c800000, or 209715200. This length is not refused for its
    // size, so the load must notice that the data behind it does not fill it.
    large[0] = 0;
    large[1] = 0;
    large[2] = 0x80;
    large[3] = 0x0c;  // 200 MiB announced, a few hundred bytes there
    Bytes shortLength = FramedWith("first");
    shortLength[0] = static_cast<uint8_t>(shortLength[0] + 1);  // announces one byte more than expands
    const std::string garbage = "not a graph at all";
    // The frame itself is valid here, so unlike the other cases this one gets past the length and
    // compression checks and fails when the graph is read.
    const Bytes unreadableGraph = Serializer::Frame(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));
    struct Case {
        const char* name;
        std::optional<Bytes> first;
    };
    const Case cases[] = {
        {"missing", std::nullopt},  {"empty", Bytes{}},         {"three bytes", Bytes{1, 2, 3}},
        {"truncated", truncated},   {"hostile length", hostile}, {"negative length", negative},
        {"large length within the bound", large},
        {"length not honoured", shortLength}, {"unreadable graph", unreadableGraph},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are set up again for every case, because the load in the case before may have
        // changed or removed them.
        Platform::FileSystem::Remove(DataFile(GEN1));
        if (c.first) Write(GEN1, *c.first);
        Write(GEN2, good);
        EXPECT_EQ(LoadedName(), "second");
        EXPECT_EQ(loadedGeneration, 2);
        // The second generation is the only good copy at this point, so loading from it must not
        // use it up.
        EXPECT_TRUE(Has(GEN2));
    }
}

TEST_F(CacheFileTest, LengthBeyondTheGraphReadsTheSame) {
    ServerCache source;
    Fill(source, "padded");
    std::string error;
    auto graph = source.GatherContent().Serialize(error);
    ASSERT_TRUE(graph);
    // Here the announced length counts the 1000 zero bytes too, so the frame is consistent, and
    // the graph reader stops at the end of the graph. A length that the data does not fill is
    // refused instead.
    graph->resize(graph->size() + 1000, 0);
    Write(GEN1, Serializer::Frame(*graph));
    EXPECT_EQ(LoadedName(), "padded");
    EXPECT_EQ(loadedGeneration, 1);
}

TEST_F(CacheFileTest, OverrideKeyChoosesTheGenerationReadFirst) {
    Write(GEN1, FramedWith("first"));
    Write(GEN2, FramedWith("second"));
    Platform::KeyValueStore::Default().SetInt(ServerCache::FILE_TO_LOAD, 2);
    EXPECT_EQ(LoadedName(), "second");
    // The override is used up by one load: -1 means that the next start begins at the first
    // generation again.
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(ServerCache::FILE_TO_LOAD, 0), -1);

    // Second generation damaged: the name ending in 3 is tried, and nothing comes from the generations.
    Write(GEN2, Bytes{9, 9, 9, 9, 9});
    Platform::KeyValueStore::Default().SetInt(ServerCache::FILE_TO_LOAD, 2);
    // Generation 1 is intact but is not tried. The search counts upwards from the override, 2 and
    // then 3, and ends at 4.
    EXPECT_EQ(LoadedName(), "(none)");
    EXPECT_EQ(loadedGeneration, 4);
    // Reset after a failed load too; otherwise every later start would pass over the good first
    // generation.
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(ServerCache::FILE_TO_LOAD, 0), -1);
}

TEST_F(CacheFileTest, OlderFormsAreReadWhenNoGenerationIs) {
    ServerCache source;
    Fill(source, "binary");
    std::string error;
    auto graph = source.GatherContent().Serialize(error);
    ASSERT_TRUE(graph);

    // This oldest form is the bare graph without a frame. The files are added from the lowest rank
    // to the highest and none is removed by the test, so each new name shows that its form is
    // preferred to those before it.
    Write("pellor_cache.dat", *graph);
    EXPECT_EQ(LoadedName(), "binary");
    // Despite its ending, this form carries the same frame as the two generations.
    Write("pellor_cache.dat.bz", FramedWith("bz"));
    EXPECT_EQ(LoadedName(), "bz");
    Write(GEN2, FramedWith("generation"));
    EXPECT_EQ(LoadedName(), "generation");
}

TEST_F(CacheFileTest, BothGenerationsUnusableStartFromThePackagedCache) {
    WriteAsset("Configs/pellor_cache_serialized.bytes", FramedWith("packaged"));
    const std::string garbage = "garbage graph";
    const Bytes unreadable = Serializer::Frame(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));

    Write(GEN1, Bytes{1, 2, 3, 4, 5, 6});
    Write(GEN2, Bytes{});
    EXPECT_EQ(LoadedName(), "packaged");
    EXPECT_TRUE(Has(GEN1));  // framing failures leave the files for later writes

    // A frame that opens but holds no readable graph is treated differently from a broken frame:
    // after this load the older files are gone, so later starts do not meet them again.
    Write(GEN1, unreadable);
    Write(GEN2, unreadable);
    Write("pellor_cache.dat", Bytes{7, 7});
    EXPECT_EQ(LoadedName(), "packaged");
    for (const char* name : {GEN1, GEN2, "pellor_cache.dat", "pellor_cache.dat.bz"}) EXPECT_FALSE(Has(name)) << name;

    // A damaged packaged cache loads nothing.
    WriteAsset("Configs/pellor_cache_serialized.bytes", Bytes{1, 2, 3, 4, 5});
    // The load before removed the files in the data directory, so no source is left once the
    // packaged cache fails.
    EXPECT_EQ(LoadedName(), "(none)");
}

TEST_F(CacheFileTest, CrashBetweenWriteAndRenameCostsNothing) {
    Write(GEN1, FramedWith("before"));
    // The temporary file a crashed write left behind.
    Write(std::string(GEN1) + ServerCache::WRITE_TEMPORARY_SUFFIX, Bytes{1, 2, 3});
    EXPECT_EQ(LoadedName(), "before");

    ServerCache cache(&owner);
    // Loading first brings "g" into memory, so the new file holds both "g" and "h".
    cache.LoadCache();
    Fill(cache, "after", "h");
    ASSERT_TRUE(cache.WriteOutSerializeCache());
    // The write uses the same temporary name, so the leftover is overwritten and then renamed
    // away; it needs no clean-up of its own.
    EXPECT_FALSE(Has(std::string(GEN1) + ServerCache::WRITE_TEMPORARY_SUFFIX));
    EXPECT_EQ(LoadedName("h"), "after");
    EXPECT_EQ(LoadedName("g"), "before");
    ServerCache reader;
    auto previous = Serializer::ReadFramed(Read(GEN2), reader);
    ASSERT_TRUE(previous);
    // Generation 2 is the file from before this write, with "g" alone.
    EXPECT_EQ(previous->cacheObjects.size(), 1u);
}

TEST_F(CacheFileTest, FailedWriteKeepsThePreviousGenerations) {
    Write(GEN1, FramedWith("previous"));
    ServerCache cache(&owner);
    Fill(cache, "lost");
    Engine::LogCapture log;
    {
        // A full disk: no file may grow past 16 bytes while the write runs.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write returns an error as it would on a full disk.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Lowers just the soft limit. The hard limit stays, so the process may raise the soft one
        // again afterwards without special rights.
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit applies to the whole process, including a file that test output may go to, so
        // the result is kept and checked after the limit has been restored.
        const bool written = cache.WriteOutSerializeCache();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(LoadedName(), "previous");
    bool logged = false;
    // rfind with position 0 tests for a prefix; the reason that follows depends on the system.
    for (const auto& entry : log.Entries()) logged = logged || entry.message.rfind("Failed to serialize. Reason: ", 0) == 0;
    EXPECT_TRUE(logged);
}

// A directory or FIFO where a cache file belongs is moved aside with an
// error, so the write goes on and the saved requests of an older file are
// not read (and sent) again at every start.
TEST_F(CacheFileTest, SomethingNotAFileInACacheFilesPlaceIsSetAside) {
    const std::string temporary = std::string(GEN1) + ServerCache::WRITE_TEMPORARY_SUFFIX;
    struct Case {
        const char* name;
        std::string blocked;
        std::string stale;  // the older file holding a request the back end has had
        bool fifo;
    };
    const Case cases[] = {
        {"directory as the first generation", GEN1, GEN2, false},
        {"directory as the second generation", GEN2, GEN1, false},
        {"directory as the temporary file", temporary, GEN1, false},
        {"FIFO as the first generation", GEN1, GEN2, true},
    };
    const auto clear = [&] {
        // Removes whatever starts with the cache name, including what an earlier case had set
        // aside, so the checks at the end of a case cannot be met by leftovers. remove_all is
        // needed because some of these are directories with content.
        for (const auto& entry : std::filesystem::directory_iterator(dataPath)) {
            if (entry.path().filename().string().rfind("pellor_cache", 0) == 0) std::filesystem::remove_all(entry.path());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        owner.toSave = {SavedRequest("users", "consent")};
        {
            ServerCache earlier(&owner);
            ASSERT_TRUE(earlier.WriteOutSerializeCache());
        }
        // A write puts its file in generation 1. Moving it to the stale place also frees that name
        // for the directory or FIFO.
        if (c.stale != GEN1) std::filesystem::rename(DataFile(GEN1), DataFile(c.stale));
        if (c.fifo) {
            // Opening a FIFO for reading normally waits for a writer, so a load that opened it
            // before looking at its type could hang.
            ASSERT_EQ(::mkfifo(DataFile(c.blocked).c_str(), 0600), 0);
        } else {
            // The child keeps the directory from being empty, so a plain remove of it would fail.
            ASSERT_TRUE(Platform::FileSystem::CreateDirectories(DataFile(c.blocked + "/inside")));
        }

        Engine::LogCapture log;
        std::size_t sends = 0;
        // Each run is one start of the game. If the writes failed, the stale file would stay and
        // hand over its request in all four runs; with the obstacle moved aside, just the first
        // run sends it.
        for (int run = 0; run < 4; ++run) {
            owner.queued.clear();
            owner.toSave.clear();
            ServerCache cache(&owner);
            cache.LoadCache();
            sends += owner.queued.size();
            owner.toSave.clear();  // answered: the queue holds it no more
            EXPECT_TRUE(cache.WriteOutSerializeCache()) << "run " << run;
        }
        EXPECT_EQ(sends, 1u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.blocked + " is not a regular file; moved to"));
        bool aside = false;
        for (const auto& entry : std::filesystem::directory_iterator(dataPath)) {
            const std::string name = entry.path().filename().string();
            // Checks the type as well as the name, so the entry must be the original one moved
            // away and not a new file in its place.
            aside = aside || (name.rfind(c.blocked + ServerCache::SET_ASIDE_SUFFIX, 0) == 0 &&
                              (c.fifo ? entry.is_fifo() : entry.is_directory()));
        }
        EXPECT_TRUE(aside);
        EXPECT_TRUE(Platform::FileSystem::IsRegularFile(DataFile(GEN1)));
    }
}

// A file far beyond the frame bound is refused from its size: sparse, it
// costs the disk nothing, but a whole read would take gigabytes.
TEST_F(CacheFileTest, FileLargerThanTheFrameBoundIsNotRead) {
    const auto sparse = [&](const std::string& name, const Bytes& head) {
        Write(name, head);
        const int fd = ::open(DataFile(name).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Extends the file to 3221225472 bytes without writing them. The off_t type matters,
        // because 3 << 30 does not fit a 32-bit int.
        EXPECT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
        ::close(fd);
    };
    sparse(GEN1, FramedWith("first"));
    Write(GEN2, FramedWith("second"));
    EXPECT_EQ(LoadedName(), "second");
    EXPECT_EQ(loadedGeneration, 2);

    // The unframed older form reads nothing after its graph: read whole, the
    // zeros behind a good graph would not matter.
    Platform::FileSystem::Remove(DataFile(GEN1));
    Platform::FileSystem::Remove(DataFile(GEN2));
    ServerCache source;
    Fill(source, "binary");
    std::string error;
    auto graph = source.GatherContent().Serialize(error);
    ASSERT_TRUE(graph) << error;
    sparse("pellor_cache.dat", *graph);
    // The graph at the start of this file is good, so finding nothing shows that the size was
    // checked before the content was read.
    EXPECT_EQ(LoadedName(), "(none)");
}

// The store fills a product's price from the platform store; the file keeps
// it, and a file written before it was kept still reads (price 0).
TEST_F(CacheFileTest, ProductPriceIsKeptAndFilesWithoutItStillRead) {
    using SVServer::Requests::Product;
    using SVServer::Server::ServerObjectFactory;
    // The product as it was before its price was kept.
    struct UnpricedProduct : ServerObjectDocument {
        std::optional<std::string> name;
        void AddMappings(MappingTable& table) const override {
            ServerObjectDocument::AddMappings(table);
            table.AddMapping("name", &UnpricedProduct::name);
        }
    };
    ServerObjectFactory::Reset();
    ServerObjectFactory::RegisterType<UnpricedProduct>("product");
    {
        ServerCache older(&owner);
        Request toDisk;
        toDisk.cacheToDisk = true;
        older.CreateObjectHandler(
            Decode(R"({"hits": {"p": {"object_type": "product", "object_id": "p", "name": "Pouch"}}, "order": ["p"]})"),
            toDisk, "products");
        ASSERT_TRUE(older.WriteOutSerializeCache());
    }
    // Swaps the class behind "product" between two caches, as an update between two runs would.
    ServerObjectFactory::Reset();
    ServerObjectFactory::RegisterType<Product>("product");
    {
        ServerCache cache(&owner);
        cache.LoadCache();
        auto product = Cached<Product>(cache, "p");
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->name, "Pouch");
        // A mapped field that the file lacks keeps its starting value, and the rest of the record
        // still loads.
        EXPECT_EQ(product->price, 0.0);
        // Changes the record inside the cache through the shared pointer. It kept its disk mark
        // from the load, so the next write includes it without another call.
        product->price = 4.99;
        product->localizedPrice = "4,99 EUR";
        ASSERT_TRUE(cache.WriteOutSerializeCache());
    }
    ServerCache cache(&owner);
    cache.LoadCache();
    auto product = Cached<Product>(cache, "p");
    ASSERT_NE(product, nullptr);
    // An exact comparison, so the file has to keep the full double; stored as a float, the price
    // would come back as about 4.9899998.
    EXPECT_EQ(product->price, 4.99);
    EXPECT_EQ(product->localizedPrice, "4,99 EUR");
    EXPECT_EQ(product->name, "Pouch");
    // Answer and cache must point to the same object after a load, or a change made through one
    // would not be seen through the other.
    EXPECT_EQ(cache.GetCachedRequest("products")->GetHit<Product>("p"), product);
}

TEST_F(CacheFileTest, JsonFormIsReadOnlyWithoutAnyOtherCache) {
    // "bad" has an unregistered type and "n" is not an object; both are skipped while the entries
    // beside them load.
    const char* json = R"({"cached_objects": {"g": {"object_type": "gadget", "object_id": "g", "name": "json"},
                                              "bad": {"object_type": "nope"}, "n": 3},
                           "cached_queue": {"a": {"method": "PUT", "endpoint": "users", "uri_object": "p1",
                                                  "action": "consent", "request_hash": "h",
                                                  "request_data": {"args": {"x": 1}, "time": 5, "uri": "u"}}},
                           "cached_requests": {"k": {"creation_time": 77, "order": ["g"], "hit_ids": ["g"]}}})";
    WriteAssetText("Configs/pellor_cache.txt", json);
    owner.offset = 99;
    ServerCache cache(&owner);
    cache.LoadCache();
    EXPECT_EQ(cache.GetCachedObjectIDs(), std::vector<std::string>{"g"});
    auto answer = cache.GetCachedRequest("k");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCreationTime(), 77);
    EXPECT_TRUE(answer->ShouldWriteToDisk());
    EXPECT_EQ(answer->GetHit<Gadget>("g")->name, "json");
    ASSERT_EQ(owner.queued.size(), 1u);
    // The saved request has no offset of its own in the JSON, so it gets the owner's current one,
    // 99.
    EXPECT_EQ(owner.queued[0].utcOffset, 99);
    EXPECT_EQ(owner.queued[0].action, "consent");

    // The directory's text file wins over the packaged one; a packaged framed cache wins over both.
    Platform::FileSystem::WriteFileAtomic(DataFile("pellor_cache.txt"),
                                          std::string_view(R"({"cached_objects": {"g": {"object_type": "gadget", "name": "local"}}})"));
    EXPECT_EQ(LoadedName(), "local");
    WriteAsset("Configs/pellor_cache_serialized.bytes", FramedWith("packaged"));
    EXPECT_EQ(LoadedName(), "packaged");
}

TEST_F(CacheFileTest, SavedRequestsWithUnsafeAddressesAreDropped) {
    struct Case {
        const char* endpoint;
        const char* object;
        const char* method;
        bool kept;
    };
    // An address is later built from these texts, so what could end, redirect or climb out of the
    // path is refused: "..", an empty segment, a leading slash, "?", "#", "%", blanks and line
    // breaks. A slash inside the endpoint is fine, and the object may be empty while the endpoint
    // may not. GET and PUT pass, DELETE does not.
    const Case cases[] = {
        {"vantrel/levels", "p-1_2.x", "PUT", true}, {"users", "", "GET", true},
        {"../secret", "p", "PUT", false},           {"users//x", "p", "PUT", false},
        {"users?x=1", "p", "PUT", false},           {"users#f", "p", "PUT", false},
        {"users%2f", "p", "PUT", false},            {"users", "a b", "PUT", false},
        {"users", "a\nb", "PUT", false},            {"/users", "p", "PUT", false},
        {"users", "..", "PUT", false},              {"", "p", "PUT", false},
        {"users", "p", "DELETE", false},            {"https://evil", "p", "POST", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.endpoint) + " " + c.object + " " + c.method);
        // The rest of the entry is the same and complete in every case, so a dropped request is
        // due to its endpoint, object or method.
        JsonTable entry = Decode(R"({"request_data": {"args": {}, "time": 5, "uri": "u"}})");
        entry.Set("method", c.method);
        entry.Set("endpoint", c.endpoint);
        entry.Set("uri_object", c.object);
        JsonTable queue;
        queue.Set("one", entry);
        JsonTable root;
        root.Set("cached_queue", queue);
        Platform::FileSystem::WriteFileAtomic(DataFile("pellor_cache.txt"), *JSON::JsonEncode(root));
        owner.queued.clear();
        ServerCache cache(&owner);
        cache.LoadCache();
        EXPECT_EQ(owner.queued.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(CacheFileTest, SavedRequestsTheQueueDidNotTakeStayInTheFile) {
    owner.toSave = {SavedRequest("users", "consent")};
    {
        ServerCache cache(&owner);
        ASSERT_TRUE(cache.WriteOutSerializeCache());
    }
    owner.toSave.clear();
    // The owner still records what it is offered but declines it, which is why `queued` holds one
    // request in the next block.
    owner.acceptQueued = false;  // e.g. requests frozen at start
    {
        ServerCache cache(&owner);
        cache.LoadCache();
        ASSERT_EQ(owner.queued.size(), 1u);
        // `toSave` is empty here, so the request can reach the new file only if the cache itself
        // held on to what was declined. Without that, one frozen start would lose it.
        ASSERT_TRUE(cache.WriteOutSerializeCache());
    }
    owner.queued.clear();
    owner.acceptQueued = true;
    ServerCache cache(&owner);
    cache.LoadCache();
    ASSERT_EQ(owner.queued.size(), 1u);
    EXPECT_EQ(owner.queued[0].action, "consent");
    // Taken now: the next file holds only what the queue still has unfinished.
    owner.toSave.clear();
    ASSERT_TRUE(cache.WriteOutSerializeCache());
    ServerCache reader;
    // Once the queue has accepted a request, the cache must drop its own copy; otherwise a
    // finished request would be written and sent again at the next start.
    EXPECT_TRUE(Serializer::ReadFramed(Read(GEN1), reader)->localCache.empty());
}

TEST_F(CacheFileTest, UnregisteredRecordTypesAreSkipped) {
    ServerCache source;
    Fill(source, "kept");
    auto wallet = std::make_shared<Wallet>();
    wallet->objectID = "w";
    // Needed because SetObject does not mark a record for the disk, and an unmarked one would not
    // be in the file.
    wallet->SetWriteToDisk();
    source.SetObject("w", wallet);
    Write(GEN1, FramedOf(source));
    // Done after the file has been made, so the file does hold the wallet while the reader no
    // longer knows its type. The gadget beside it must still load.
    SVServer::Server::ServerObjectFactory::Reset();
    SVServer::Server::ServerObjectFactory::RegisterType<Gadget>("gadget");
    ServerCache cache(&owner);
    cache.LoadCache();
    EXPECT_EQ(cache.GetCachedObjectIDs(), std::vector<std::string>{"g"});
}

TEST_F(CacheFileTest, ThreadedWriteFinishesOnAWorker) {
    ServerCache cache(&owner);
    Fill(cache, "threaded");
    // With the threaded form, true means that the write was started, not that the file is there
    // yet.
    ASSERT_TRUE(cache.WriteOutSerializeCache(true));
    // The worker runs in real time while frames cost none: poll briefly.
    for (int i = 0; i < 2000 && !Has(GEN1); ++i) {
        // Up to 2000 rounds of 5 ms, about ten seconds, and it stops as soon as the file appears.
        // If it does not, the name check below fails.
        driver.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    driver.Step(2);
    EXPECT_EQ(LoadedName(), "threaded");
}

// ---- The upgrade rule ----

class CacheUpgradeTest : public CacheFileTest {
protected:
    void SetUp() override {
        // Must come first: it sets the data path and the asset root that the writes below depend
        // on.
        CacheFileTest::SetUp();
        // The old files: a bank, a product, an answer and a saved request.
        ServerCache old(&owner);
        Request toDisk;
        toDisk.cacheToDisk = true;
        old.CreateObjectHandler(Decode(R"({"hits": {"bank": {"object_type": "bank", "object_id": "bank", "coins": 40,
                                                             "updated_on": 1},
                                                    "p": {"object_type": "product", "object_id": "p", "name": "old"}},
                                           "order": ["bank", "p"]})"),
                                toDisk, "old-answer");
        owner.toSave = {SavedRequest("users", "consent")};
        ASSERT_TRUE(old.WriteOutSerializeCache());
        // Emptied so that a request seen in the tests can come only from the old file.
        owner.toSave.clear();
        // The packaged cache of the new version.
        ServerCache packaged;
        // This bank is newer than the old one, 99 against 1, and has 0 coins. Seeing 40 after the
        // upgrade therefore shows that the keep list decides and not the time.
        packaged.CreateObjectHandler(Decode(R"({"hits": {"bank": {"object_type": "bank", "object_id": "bank",
                                                                  "coins": 0, "updated_on": 99},
                                                         "lvl": {"object_type": "gadget", "object_id": "lvl",
                                                                 "name": "packaged"}},
                                                "order": ["bank", "lvl"]})"),
                                     toDisk, "packaged-answer");
        WriteAsset("Configs/pellor_cache_serialized.bytes", FramedOf(packaged));
    }
    // "base_inventory" is in neither cache, so an id to keep that does not exist has to be
    // harmless.
    const std::vector<std::string> keep{"base_inventory", "bank"};
};

TEST_F(CacheUpgradeTest, KeepsBankAndSavedRequestsAndDropsTheRest) {
    ServerCache cache(&owner);
    cache.CleanAndLoadCache(keep, {"1.1.0"});
    EXPECT_EQ(Cached<Wallet>(cache, "bank")->coins, 40);
    // The product was in the old file but is not on the keep list, and the packaged cache has none
    // to replace it.
    EXPECT_EQ(Cached(cache, "p"), nullptr);
    EXPECT_EQ(Cached<Gadget>(cache, "lvl")->name, "packaged");
    EXPECT_EQ(cache.GetCachedRequest("old-answer"), nullptr);
    EXPECT_NE(cache.GetCachedRequest("packaged-answer"), nullptr);
    ASSERT_EQ(owner.queued.size(), 1u);
    EXPECT_EQ(owner.queued[0].action, "consent");
    // Written before the start goes on, with the kept bank and the pending request.
    ServerCache reader;
    auto written = Serializer::ReadFramed(Read(GEN1), reader);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->localCache.size(), 1u);
    // The old file is not rotated into second place. A later fall-back to it would bring back the
    // records and answers that the upgrade dropped.
    EXPECT_FALSE(Has(GEN2));
    EXPECT_EQ(LoadedName("lvl"), "packaged");
}

TEST_F(CacheUpgradeTest, FirstRunLoadsThePackagedCacheAndWritesTheFirstGeneration) {
    // Without the old file this is a first run: there is no bank to keep, so the packaged one with
    // 0 coins is used.
    Platform::FileSystem::Remove(DataFile(GEN1));
    owner.queued.clear();
    ServerCache cache(&owner);
    cache.CleanAndLoadCache(keep, {});
    EXPECT_EQ(Cached<Wallet>(cache, "bank")->coins, 0);
    EXPECT_TRUE(owner.queued.empty());
    EXPECT_TRUE(Has(GEN1));
}

TEST_F(CacheUpgradeTest, FrozenLoadsWholeAndAppliesDiffsInOrder) {
    // "p" names no type and so changes the existing record, while "new" gives one and is created.
    // The entry with an empty id and the one with an unregistered type are passed over.
    WriteAssetText("Configs/Diffs/1.1.0.txt", R"({"cached_objects": {"p": {"name": "diffed"},
                                                   "new": {"object_type": "gadget", "name": "from diff", "kind": "a"},
                                                   "": {"object_type": "gadget"}, "bad": {"object_type": "nope"}}})");
    // Gives no type, so it can only change a "new" that the 1.1.0 diff has already created. This
    // makes the result depend on the order of the list.
    WriteAssetText("Configs/Diffs/1.2.0.txt", R"({"cached_objects": {"new": {"kind": "b"}}})");
    WriteAssetText("Configs/Diffs/broken.txt", "{not json");
    owner.frozen = true;
    ServerCache cache(&owner);
    // For "path/1.2.0" the last part alone names the file. The broken file, the missing one and
    // ".." add nothing and do not stop the rest of the list.
    cache.CleanAndLoadCache(keep, {"1.1.0", "path/1.2.0", "broken", "missing", ".."});
    EXPECT_EQ(Cached<Wallet>(cache, "bank")->coins, 40);
    auto product = Cached<Gadget>(cache, "p");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->name, "diffed");
    EXPECT_EQ(product->objectType, "product");  // fields the diff lacks keep their values
    auto added = Cached<Gadget>(cache, "new");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, "from diff");
    EXPECT_EQ(added->kind, "b");
    EXPECT_EQ(Cached(cache, "bad"), nullptr);
    // While frozen, the old cache stays whole and the keep list drops nothing, so old answers can
    // still be served.
    EXPECT_NE(cache.GetCachedRequest("old-answer"), nullptr);
    EXPECT_TRUE(Has(GEN2));  // written at once: the old file became the second generation
}

}  // namespace
