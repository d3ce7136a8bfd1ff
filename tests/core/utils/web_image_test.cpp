// Web images against a picture server on 127.0.0.1: downloads, the memory and
// disk caches, expiry, cancel keys, time-outs, the bound on disk work, and
// the rules for bad addresses, bad answers and damaged cache files.

#include "core/utils/web_image.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/utils/base_behaviour.h"
#include "core/utils/coroutine_helper.h"
#include "core/utils/web_download.h"
#include "engine/engine.h"
#include "engine/texture.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "platform/clock.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/support/service_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace std::chrono_literals;
using SVCore::Utils::BaseBehaviour;
using SVCore::Utils::CoroutineHelper;
using SVCore::Utils::ProgressResponse;
using SVCore::Utils::WebDownload;
using SVCore::Utils::WebImage;
namespace FS = Platform::FileSystem;

// 2026-06-01 12:00:00 UTC.
constexpr int64_t NOW_MS = 1780315200000;

// Serves fixed answers by path; a held path answers only after Release().
class PictureServer {
public:
    PictureServer() {
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on the server's own threads while the test thread edits the routes,
            // so the lock covers the count, the lookup and the copy of the route.
            std::unique_lock lock(m_mutex);
            // Counted before the lookup, so unknown paths and answers still held back count as
            // hits too. Tests rely on this to see that a request for a missing picture has
            // arrived.
            ++m_hits[request.path];
            auto it = m_routes.find(request.path);
            if (it == m_routes.end()) {
                response.status = 404;
                response.set_content("no such picture", "text/plain");
                return;
            }
            // A copy, not a reference: the wait below gives up the lock, and Serve or Hold may
            // replace the map's entry in the meantime.
            const Route route = it->second;
            // Either flag ends the wait. Without the stopping flag, a path that was never released
            // would keep its handler blocked and Stop could not finish.
            if (route.held) m_released.wait(lock, [this] { return m_release || m_stopping; });
            response.status = route.status;
            response.set_content(route.body, "application/octet-stream");
        });
        // The system picks a free port, so test runs side by side don't collide. Binding on this
        // thread makes the port known before any address is built from it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // The constructor returns only once the server is running, so a test's first request finds
        // it listening and a quick Stop acts on a started server.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~PictureServer() { Stop(); }

    void Stop() {
        {
            // The flag is set under the lock that the waiting handlers use; otherwise a handler
            // could check it, miss the notification and then sleep on. The handlers are woken
            // before the server stops, because it has to wait for them. The joinable check lets
            // Stop run twice, from the fixture's TearDown and from the destructor.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_released.notify_all();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    void Serve(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(m_mutex);
        m_routes[path] = Route{status, std::move(body), false};
    }
    // A held route always answers with status 200 once released.
    void Hold(const std::string& path, std::string body) {
        std::lock_guard lock(m_mutex);
        m_routes[path] = Route{200, std::move(body), true};
    }
    // Release is one-way and covers all paths: the flag is never cleared, so a path held after
    // this call answers at once.
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // Indexing creates a zero for a path not asked for yet, so this method can't be const, and
        // a test may ask about any path.
        return m_hits[path];
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Port() const { return m_port; }

private:
    struct Route {
        int status = 200;
        std::string body;
        bool held = false;
    };
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_hits;
    bool m_release = false;
    bool m_stopping = false;
};

// What the callbacks of one request reported.
struct Outcome {
    // Each stored image keeps a shared pointer to its texture. As long as an Outcome lives, so
    // does the texture, and that decides whether the next request for it is answered from memory
    // or from disk.
    std::vector<WebImage::ServerImage> successes;
    std::vector<std::string> failures;
    std::vector<ProgressResponse> progress;

    // The callbacks hold this object's address, so an Outcome must stay in place until its request
    // is over. Tests that use many of them size the vector up front and never grow it.
    WebImage::SuccessCallback OnSuccess() {
        return [this](const WebImage::ServerImage& image) { successes.push_back(image); };
    }
    WebImage::FailedCallback OnFailure() {
        return [this](const std::string& error) { failures.push_back(error); };
    }
    WebImage::ProgressCallback OnProgress() {
        return [this](const ProgressResponse& p) { progress.push_back(p); };
    }
    // Progress reports are left out, so a count above zero means that the request has reached its
    // result.
    std::size_t Calls() const { return successes.size() + failures.size(); }
};

class WebImageTest : public TestSupport::ServiceTest {
protected:
    void TearDown() override {
        // Held answers go out, the run's reset drops the client (closing its
        // kept connections), and only then the server stops, so that it waits
        // for no idle connection.
        m_server.Release();
        ServiceTest::TearDown();
        m_server.Stop();
    }

    // A negative time-out means none. All three callbacks are set, so a test can also prove that
    // one of them stayed silent.
    void Ask(const std::string& url, Outcome& outcome, const std::string& cancelKey = WebImage::DEFAULT_URL_CANCEL_KEY,
             double timeout = -1.0) {
        WebImage::Request(url, outcome.OnSuccess(), outcome.OnFailure(), outcome.OnProgress(), cancelKey, timeout);
    }
    // Frames until the condition holds; before each one every transfer is
    // waited for, so answers arrive without spinning.
    bool RunUntil(const std::function<bool()>& done, int frames = 100) {
        // The condition is tested before each frame, so nothing is driven if it holds already, and
        // once more after the loop, so that a result from the last allowed frame still counts.
        for (int i = 0; i < frames && !done(); ++i) {
            WebDownload::WaitForTransfers(5000ms);
            driver.Step();
        }
        return done();
    }
    void FixTheClock() {
        // With time standing still, a cache file's age is exactly what PutCacheFile gave it, and
        // rows one second either side of a limit can't tip over while the test runs.
        Platform::Clock::SetNowSource([] { return NOW_MS; });
    }
    // A cache file for `url` holding `bytes`, written `ageSeconds` before NOW_MS.
    std::string PutCacheFile(const std::string& url, const std::string& bytes, double ageSeconds) {
        const std::string path = WebImage::DiskPath(WebImage::ImageKey(url));
        EXPECT_TRUE(FS::WriteFileAtomic(path, std::string_view(bytes)));
        // An age of 10.0 puts the file time at NOW_MS - 10000. A negative age gives a time in the
        // future: -60.0 becomes NOW_MS + 60000.
        EXPECT_TRUE(FS::SetLastWriteTimeMillis(path, NOW_MS - static_cast<int64_t>(ageSeconds * 1000.0)));
        return path;
    }
    static std::optional<std::string> CacheFileOf(const std::string& url) {
        return FS::ReadTextFile(WebImage::DiskPath(WebImage::ImageKey(url)));
    }
    static bool InMemory(const std::string& url) {
        // Tells only that an entry exists; its texture may already be gone, since the entry refers
        // to it weakly.
        return WebImage::CachedImage(WebImage::ImageKey(url)).has_value();
    }

    PictureServer m_server;
    const Engine::Texture m_picture = TestSupport::PatternTexture(6, 4, 1);
    // Encoded from the picture above, so it has to be declared after it: members are initialised
    // in the order of their declaration.
    const std::string m_png = TestSupport::EncodePng(m_picture);
};

TEST_F(WebImageTest, DownloadFillsBothCachesThenALiveTextureIsServedInsideTheCall) {
    FixTheClock();
    m_server.Serve("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    const uint64_t key = WebImage::ImageKey(url);

    Outcome first;
    Ask(url, first);
    EXPECT_EQ(first.Calls(), 0u) << "a download answers in a later frame";
    EXPECT_TRUE(WebImage::IsRegistered(WebImage::DEFAULT_URL_CANCEL_KEY, key));
    ASSERT_TRUE(RunUntil([&] { return first.Calls() > 0; }));
    ASSERT_EQ(first.successes.size(), 1u) << (first.failures.empty() ? "" : first.failures[0]);
    const WebImage::ServerImage image = first.successes[0];
    EXPECT_FALSE(image.isCached);
    ASSERT_NE(image.texture, nullptr);
    EXPECT_EQ(image.texture->Pixels(), m_picture.Pixels());
    ASSERT_FALSE(first.progress.empty());
    // Writing the bound as i + 1 avoids size() - 1, which would wrap to a huge number for an empty
    // list. Only the last report may say that the transfer is done.
    for (std::size_t i = 0; i + 1 < first.progress.size(); ++i) EXPECT_FALSE(first.progress[i].isDone);
    EXPECT_TRUE(first.progress.back().isDone);
    EXPECT_EQ(first.progress.back().progress, 1.0f);
    EXPECT_FALSE(WebImage::IsRegistered(WebImage::DEFAULT_URL_CANCEL_KEY, key));

    const std::optional<WebImage::CacheImage> entry = WebImage::CachedImage(key);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->weakReference.lock(), image.texture);
    EXPECT_FALSE(entry->isCached);
    EXPECT_EQ(entry->timeStamp, NOW_MS);
    // RunUntil returns as soon as the callback has come. The extra frames give the file write time
    // to finish and to hand its slot back.
    driver.Step(2);
    EXPECT_EQ(CacheFileOf(url), m_png) << "the bytes as the server sent them";
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);

    Outcome second;
    // The first Outcome still holds the texture, so the weak reference in the memory cache can be
    // followed and no frame is needed for an answer.
    Ask(url, second);
    ASSERT_EQ(second.successes.size(), 1u) << "served inside Request";
    EXPECT_TRUE(second.successes[0].isCached);
    EXPECT_EQ(second.successes[0].texture, image.texture);
    ASSERT_EQ(second.progress.size(), 1u);
    EXPECT_EQ(second.progress[0].progress, 1.0f);
    EXPECT_TRUE(second.progress[0].isDone);
    EXPECT_EQ(m_server.Hits("/a.png"), 1);
}

TEST_F(WebImageTest, OnceNothingHoldsTheTextureTheDiskCopyIsLoadedInsideTheCall) {
    m_server.Serve("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    {
        // This Outcome holds the test's only reference to the texture. Leaving the block drops it,
        // and the next request has to go to the disk copy.
        Outcome download;
        Ask(url, download);
        ASSERT_TRUE(RunUntil([&] { return download.Calls() > 0; }));
        ASSERT_EQ(download.successes.size(), 1u);
        driver.Step(2);
    }
    // The entry outlives its texture, so finding one isn't enough for an answer from memory; the
    // weak reference has to lead somewhere as well.
    const std::optional<WebImage::CacheImage> stale = WebImage::CachedImage(WebImage::ImageKey(url));
    ASSERT_TRUE(stale.has_value());
    EXPECT_TRUE(stale->weakReference.expired()) << "the memory cache keeps nothing alive by itself";

    Outcome fromDisk;
    Ask(url, fromDisk);
    ASSERT_EQ(fromDisk.successes.size(), 1u) << "a disk copy is read in the load's first step";
    EXPECT_FALSE(fromDisk.successes[0].isCached);
    EXPECT_EQ(fromDisk.successes[0].texture->Pixels(), m_picture.Pixels());
    EXPECT_TRUE(fromDisk.progress.empty()) << "the disk path reports no progress";
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 1) << "the read holds its slot to the end of the frame";
    driver.Step();
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);
    EXPECT_EQ(m_server.Hits("/a.png"), 1);
    EXPECT_EQ(WebImage::CachedImage(WebImage::ImageKey(url))->weakReference.lock(), fromDisk.successes[0].texture)
        << "the reclaimed entry is replaced";
}

TEST_F(WebImageTest, AJpegAnswerArrivesAndItsDiskCopyDecodesAlike) {
    const std::string jpeg = TestSupport::EncodeJpeg(TestSupport::SolidTexture(16, 8, 200, 40, 90), 90);
    m_server.Serve("/photo.jpg", jpeg);
    const std::string url = m_server.Url("/photo.jpg");
    Outcome downloaded;
    Ask(url, downloaded);
    ASSERT_TRUE(RunUntil([&] { return downloaded.Calls() > 0; }));
    ASSERT_EQ(downloaded.successes.size(), 1u) << (downloaded.failures.empty() ? "" : downloaded.failures[0]);
    const std::shared_ptr<const Engine::Texture> texture = downloaded.successes[0].texture;
    ASSERT_EQ(texture->Width(), 16);
    ASSERT_EQ(texture->Height(), 8);
    const auto pixel = texture->GetPixel(7, 3);
    // JPEG is lossy, so the colours may differ a little from the source; the alpha value must be
    // exact, as the format carries none.
    EXPECT_NEAR(pixel[0], 200, 6);
    EXPECT_NEAR(pixel[1], 40, 6);
    EXPECT_NEAR(pixel[2], 90, 6);
    EXPECT_EQ(pixel[3], 255);
    driver.Step(2);
    EXPECT_EQ(CacheFileOf(url), jpeg);

    const std::vector<uint8_t> pixels = texture->Pixels();
    downloaded.successes.clear();
    Outcome fromDisk;
    Ask(url, fromDisk);
    ASSERT_EQ(fromDisk.successes.size(), 1u);
    EXPECT_EQ(fromDisk.successes[0].texture->Pixels(), pixels);
    EXPECT_EQ(m_server.Hits("/photo.jpg"), 1);
}

TEST_F(WebImageTest, ADiskCopyIsFreshBelowTheLargerOfTheLeastTimeAndTheSettingsTimeOut) {
    FixTheClock();
    const Engine::Texture oldPicture = TestSupport::PatternTexture(3, 3, 50);
    const Engine::Texture newPicture = TestSupport::PatternTexture(3, 3, 60);
    const std::string oldPng = TestSupport::EncodePng(oldPicture);
    const std::string newPng = TestSupport::EncodePng(newPicture);
    constexpr int64_t DAY_MS = 86400000;
    struct Case {
        const char* name;
        // The outer level says whether a source is set at all, the inner one what that source
        // returns. Both kinds of "none" must fall back to the least time.
        std::optional<std::optional<int64_t>> source;  // none: no source; inner none: no section
        double ageSeconds;
        bool fromDisk;
    };
    // The rows at 4319 and 4321 seconds bracket the least time, and those at 86399 and 86401
    // bracket one day. In the row with DAY_MS + 999, the setting of 86400.999 seconds is cut to
    // 86400, so a copy aged 86400.5 seconds is stale; with the fraction kept it would still be
    // fresh.
    const Case cases[] = {
        {"no settings, young copy", std::nullopt, 4319.0, true},
        {"no settings, old copy", std::nullopt, 4321.0, false},
        {"no section, young copy", std::optional<int64_t>(), 4319.0, true},
        {"no section, old copy", std::optional<int64_t>(), 4321.0, false},
        {"time-out below the least, young copy", std::optional<int64_t>(1000), 4319.0, true},
        {"time-out below the least, old copy", std::optional<int64_t>(1000), 4321.0, false},
        {"one day, copy of almost a day", std::optional<int64_t>(DAY_MS), 86399.0, true},
        {"one day, copy of over a day", std::optional<int64_t>(DAY_MS), 86401.0, false},
        {"milliseconds are cut to whole seconds", std::optional<int64_t>(DAY_MS + 999), 86400.5, false},
        {"a copy from the future", std::nullopt, -60.0, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.source) {
            const std::optional<int64_t> value = *c.source;
            WebImage::SetCacheTimeoutSource([value] { return value; });
        } else {
            WebImage::SetCacheTimeoutSource(nullptr);
        }
        // Each row gets its own address and with it its own cache key, so no row is answered from
        // what an earlier one left in memory or on disk.
        const std::string path = "/row" + std::to_string(row++) + ".png";
        m_server.Serve(path, newPng);
        const std::string url = m_server.Url(path);
        // The old picture lies on disk while the server offers the new one, so the pixels of the
        // answer tell where it came from.
        PutCacheFile(url, oldPng, c.ageSeconds);

        Outcome outcome;
        Ask(url, outcome);
        if (c.fromDisk) {
            ASSERT_EQ(outcome.successes.size(), 1u);
            EXPECT_EQ(outcome.successes[0].texture->Pixels(), oldPicture.Pixels());
            driver.Step();
            EXPECT_EQ(m_server.Hits(path), 0);
        } else {
            EXPECT_EQ(outcome.Calls(), 0u);
            ASSERT_TRUE(RunUntil([&] { return outcome.Calls() > 0; }));
            ASSERT_EQ(outcome.successes.size(), 1u);
            EXPECT_EQ(outcome.successes[0].texture->Pixels(), newPicture.Pixels());
            driver.Step(2);
            EXPECT_EQ(m_server.Hits(path), 1);
            EXPECT_EQ(CacheFileOf(url), newPng) << "the stale copy is overwritten";
        }
    }
}

TEST_F(WebImageTest, ACancelledRequestNeverSucceedsButStillFillsTheCachesAndReportsFailures) {
    // Both answers are held back, so the cancel below reaches requests that are registered and not
    // yet answered.
    m_server.Hold("/cancelled.png", m_png);
    m_server.Hold("/kept.png", TestSupport::EncodePng(TestSupport::PatternTexture(2, 2, 9)));
    const std::string cancelledUrl = m_server.Url("/cancelled.png");
    const std::string keptUrl = m_server.Url("/kept.png");
    Outcome cancelled, kept, failing;
    Ask(cancelledUrl, cancelled, "viewA");
    Ask(keptUrl, kept, "viewB");
    Ask(m_server.Url("/missing.png"), failing, "viewA");
    driver.Step();
    WebImage::CancelRequest("viewA");
    EXPECT_FALSE(WebImage::IsRegistered("viewA", WebImage::ImageKey(cancelledUrl)));
    // Cancelling a key that was never registered must do nothing, and in particular leave the
    // registration of another key alone.
    WebImage::CancelRequest("never-used");
    EXPECT_TRUE(WebImage::IsRegistered("viewB", WebImage::ImageKey(keptUrl)));

    m_server.Release();
    ASSERT_TRUE(RunUntil([&] { return kept.Calls() > 0 && failing.Calls() > 0; }));
    // The cancelled request makes no success call to wait for. Its progress callback still runs,
    // so the final report serves as the sign that the transfer is over.
    ASSERT_TRUE(RunUntil([&] { return cancelled.progress.size() > 0 && cancelled.progress.back().isDone; }));
    driver.Step(2);
    EXPECT_EQ(kept.successes.size(), 1u);
    EXPECT_TRUE(cancelled.successes.empty());
    EXPECT_TRUE(InMemory(cancelledUrl)) << "the picture still fills the memory cache";
    EXPECT_EQ(CacheFileOf(cancelledUrl), m_png) << "and the disk cache";
    EXPECT_EQ(failing.failures, std::vector<std::string>{"HTTP/1.1 404 Not Found"}) << "failures still reach the caller";
}

// A registration is one pair of cancel key and image key. The first request to finish uses it up,
// so the second with the same pair finds none and stays silent, while the same address under
// another key has its own.
TEST_F(WebImageTest, TwoRequestsOfOnePairShareOneRegistrationAndOtherKeysAreApart) {
    m_server.Hold("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    Outcome first, second, otherKey;
    Ask(url, first, "view");
    Ask(url, second, "view");
    Ask(url, otherKey, "other");
    m_server.Release();
    // Waits for the final progress report of both requests, because only one of them will ever
    // make a success call.
    ASSERT_TRUE(RunUntil([&] { return first.progress.size() > 0 && first.progress.back().isDone &&
                                      second.progress.size() > 0 && second.progress.back().isDone; }));
    EXPECT_EQ(first.successes.size() + second.successes.size(), 1u) << "the first to finish calls back, the second not";
    EXPECT_EQ(first.successes.size(), 1u);
    EXPECT_EQ(otherKey.successes.size(), 1u);
}

TEST_F(WebImageTest, AnEmptyCancelKeyStartsNothingAndNeverCallsBack) {
    m_server.Serve("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    Outcome outcome;
    Ask(url, outcome, "");
    // Several frames, each after a wait for transfers, so that a request started by mistake would
    // have the time to show itself in the checks below.
    for (int i = 0; i < 5; ++i) {
        WebDownload::WaitForTransfers(1000ms);
        driver.Step();
    }
    EXPECT_EQ(outcome.Calls() + outcome.progress.size(), 0u);
    EXPECT_EQ(m_server.Hits("/a.png"), 0);
    EXPECT_FALSE(CacheFileOf(url).has_value());
    // Also for an address that would fail.
    Ask("ftp://127.0.0.1/a.png", outcome, "");
    EXPECT_EQ(outcome.Calls(), 0u);
}

TEST_F(WebImageTest, ATimeOutCountsScaledFrameTimeAndCachesNothing) {
    struct Case {
        const char* name;
        double timeout;
        float timeScale;
        // At one second a frame, five seconds take 5 frames; at half speed each frame counts 0.5,
        // so they take 10. The failure comes in the frame after, which gives 6 and 11.
        int framesBeforeTimeOut;  // 0: none within 30 frames
    };
    const Case cases[] = {
        {"five seconds", 5.0, 1.0f, 6},
        {"five seconds at half speed", 5.0, 0.5f, 11},
        {"none", -1.0, 1.0f, 0},
    };
    driver.SetFrameSeconds(1.0f);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Time::SetTimeScale(c.timeScale);
        const std::string path = "/slow" + std::to_string(row++) + ".png";
        m_server.Hold(path, m_png);
        const std::string url = m_server.Url(path);
        Outcome outcome;
        Ask(url, outcome, "view", c.timeout);
        // A row without a time-out still runs 30 frames, six times the limit of the first row, to
        // show that nothing fails in that time.
        const int frames = c.framesBeforeTimeOut ? c.framesBeforeTimeOut : 30;
        for (int f = 1; f <= frames; ++f) {
            driver.Step();
            // Checks every frame before the expected one, so a time-out that comes too early fails
            // at the frame where it happens.
            if (f < c.framesBeforeTimeOut || !c.framesBeforeTimeOut) {
                ASSERT_TRUE(outcome.failures.empty()) << "frame " << f;
            }
        }
        if (c.framesBeforeTimeOut) {
            EXPECT_EQ(outcome.failures, std::vector<std::string>{"timeout"});
            EXPECT_EQ(outcome.progress.size(), static_cast<std::size_t>(frames)) << "progress every frame until then";
            EXPECT_FALSE(WebImage::IsRegistered("view", WebImage::ImageKey(url)));
            // A request that has timed out must stay finished: more frames bring neither a success
            // nor a second failure.
            driver.Step(3);
            EXPECT_TRUE(outcome.successes.empty());
            EXPECT_EQ(outcome.failures.size(), 1u);
            EXPECT_FALSE(InMemory(url));
            EXPECT_FALSE(CacheFileOf(url).has_value());
        } else {
            // This releases every held path for good, so the row without a time-out has to stay
            // last; a slow path in a later row would be answered at once.
            m_server.Release();
            ASSERT_TRUE(RunUntil([&] { return outcome.Calls() > 0; }));
            EXPECT_EQ(outcome.successes.size(), 1u);
        }
    }
    // The time scale is global to the engine, so it is put back to normal for whatever runs next.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(WebImageTest, BadAddressesAndBadAnswersFailAndCacheNothing) {
    const std::string cut = m_png.substr(0, m_png.size() / 2);
    std::string exactLimit = m_png;
    // The body is padded to exactly the permitted size and must still arrive. The next one is a
    // single byte longer, the smallest body that has to be refused.
    exactLimit.resize(WebDownload::MAX_BODY_BYTES, '\0');  // bytes after the picture's end are ignored
    std::string overLimit = m_png;
    overLimit.resize(WebDownload::MAX_BODY_BYTES + 1, '\0');
    m_server.Serve("/error.png", "oops", 500);
    m_server.Serve("/page.png", "<html>hello</html>");
    m_server.Serve("/cut.png", cut);
    m_server.Serve("/exact.png", exactLimit);
    m_server.Serve("/over.png", overLimit);
    const std::string port = std::to_string(m_server.Port());
    struct Case {
        std::string url;
        const char* errorPart;  // empty: the picture arrives
        bool atOnce;            // the failure comes inside Request
    };
    const Case cases[] = {
        {m_server.Url("/missing.png"), "HTTP/1.1 404 Not Found", false},
        {m_server.Url("/error.png"), "HTTP/1.1 500", false},
        {m_server.Url("/page.png"), "undecodable image", false},
        {m_server.Url("/cut.png"), "undecodable image", false},
        {m_server.Url("/over.png"), "exceeds", false},
        {m_server.Url("/exact.png"), "", false},
        {"ftp://127.0.0.1:" + port + "/a.png", "unsupported URL scheme", true},
        {"file:///etc/passwd", "unsupported URL scheme", true},
        {"127.0.0.1:" + port + "/a.png", "unsupported URL scheme", true},
        {"http://", "unsupported URL scheme", true},
        {"", "unsupported URL scheme", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 60));
        Outcome outcome;
        Ask(c.url, outcome, "view");
        if (c.atOnce) {
            // An unsupported address is refused inside Request, with no frame driven. The other
            // rows need the server's answer and so can't have called back yet.
            EXPECT_EQ(outcome.Calls(), 1u);
        } else {
            EXPECT_EQ(outcome.Calls(), 0u);
            ASSERT_TRUE(RunUntil([&] { return outcome.Calls() > 0; }));
        }
        // The frames come before the cache checks, so that a file written late by mistake would be
        // found, and a correct write is complete.
        driver.Step(2);
        if (!*c.errorPart) {
            ASSERT_EQ(outcome.successes.size(), 1u) << (outcome.failures.empty() ? "" : outcome.failures[0]);
            EXPECT_EQ(outcome.successes[0].texture->Pixels(), m_picture.Pixels());
            // The cache file keeps the padding as well: the disk copy is the whole body received,
            // not the picture encoded again.
            EXPECT_EQ(CacheFileOf(c.url), exactLimit);
            continue;
        }
        EXPECT_TRUE(outcome.successes.empty());
        ASSERT_EQ(outcome.failures.size(), 1u);
        // Only a part of the message is compared, so a row needn't spell out the full text of an
        // error.
        EXPECT_NE(outcome.failures[0].find(c.errorPart), std::string::npos) << outcome.failures[0];
        EXPECT_FALSE(InMemory(c.url));
        EXPECT_FALSE(CacheFileOf(c.url).has_value());
        EXPECT_FALSE(WebImage::IsRegistered("view", WebImage::ImageKey(c.url)));
    }
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);
}

TEST_F(WebImageTest, ACacheFileThatNoLongerDecodesIsDeletedAndFetchedAgain) {
    FixTheClock();
    struct Case {
        const char* name;
        std::string content;
        bool directory;  // an empty directory stands where the file was
    };
    const Case cases[] = {
        {"not a picture", "garbage bytes", false},
        {"cut-off picture", m_png.substr(0, 30), false},
        {"empty file", "", false},
        {"a directory in the way", "", true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/damaged" + std::to_string(row++) + ".png";
        m_server.Serve(path, m_png);
        const std::string url = m_server.Url(path);
        const std::string file = WebImage::DiskPath(WebImage::ImageKey(url));
        if (c.directory) {
            ASSERT_TRUE(FS::CreateDirectories(file));
            // The directory gets a recent time like the damaged files, so it passes as a fresh
            // copy and the read is really tried instead of being skipped for age.
            ASSERT_TRUE(FS::SetLastWriteTimeMillis(file, NOW_MS - 10));
        } else {
            PutCacheFile(url, c.content, 10.0);
        }

        Outcome outcome;
        Ask(url, outcome);
        EXPECT_EQ(outcome.Calls(), 0u) << "no success with a blank texture";
        // Still inside the call, before any frame: the failed read has removed what stood there,
        // which leaves the path free for the downloaded picture.
        EXPECT_FALSE(FS::Exists(file)) << "the damaged copy is deleted at once";
        driver.Step();
        EXPECT_EQ(WebImage::IOOperationsInFlight(), 0) << "the failed read gave its slot back";
        ASSERT_TRUE(RunUntil([&] { return outcome.Calls() > 0; }));
        ASSERT_EQ(outcome.successes.size(), 1u);
        EXPECT_EQ(outcome.successes[0].texture->Pixels(), m_picture.Pixels());
        driver.Step(2);
        EXPECT_EQ(CacheFileOf(url), m_png);
        // One hit for each row shows that the damaged copy led to a single download.
        EXPECT_EQ(m_server.Hits(path), 1);
    }
}

TEST_F(WebImageTest, ACancelledRequestWhoseCacheFileIsDamagedStaysCancelled) {
    FixTheClock();
    m_server.Serve("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    // As many healthy loads as there are slots are started first. They hold every slot until the
    // end of the frame, so the request for the damaged file has to queue and can be cancelled
    // before its read begins.
    std::vector<Outcome> fresh(WebImage::MAX_IO_OPERATIONS_PER_FRAME);
    for (int i = 0; i < WebImage::MAX_IO_OPERATIONS_PER_FRAME; ++i) {
        const std::string other = m_server.Url("/fresh" + std::to_string(i) + ".png");
        PutCacheFile(other, m_png, 10.0);
        Ask(other, fresh[i]);
    }
    PutCacheFile(url, "garbage", 10.0);
    Outcome outcome;
    Ask(url, outcome, "view");  // waits for a slot
    // The read then fails after the cancel and turns into a download. That change of path must not
    // register the request again, or its success callback would run after all.
    WebImage::CancelRequest("view");
    // No callback will come, so the test watches the server's hit count and waits for the disk
    // slots to empty.
    ASSERT_TRUE(RunUntil([&] { return m_server.Hits("/a.png") > 0 && WebImage::IOOperationsInFlight() == 0; }));
    driver.Step(3);
    EXPECT_EQ(outcome.Calls(), 0u);
    EXPECT_EQ(CacheFileOf(url), m_png) << "fetched again into the cache all the same";
}

TEST_F(WebImageTest, AtMostFiveDiskOperationsRunAtOnceAndTheRestWaitForTheEndOfTheFrame) {
    FixTheClock();
    constexpr int LOADS = 7;
    std::vector<Outcome> loads(LOADS);
    for (int i = 0; i < LOADS; ++i) PutCacheFile(m_server.Url("/d" + std::to_string(i) + ".png"), m_png, 10.0);
    int atOnce = 0;
    for (int i = 0; i < LOADS; ++i) {
        Ask(m_server.Url("/d" + std::to_string(i) + ".png"), loads[i]);
        // Counted straight after each call, so the sum holds only the loads answered inside
        // Request: the first five of the seven.
        atOnce += static_cast<int>(loads[i].successes.size());
    }
    EXPECT_EQ(atOnce, WebImage::MAX_IO_OPERATIONS_PER_FRAME);
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 5);
    // The end of this frame frees the five slots, and the two waiting loads take theirs and
    // answer. They started late, so they are the 2 still counted below, after which one more frame
    // brings the count to zero.
    driver.Step();
    for (int i = 0; i < LOADS; ++i) EXPECT_EQ(loads[i].successes.size(), 1u) << i;
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 2) << "the late two hold their slots to the end of the next frame";
    driver.Step();
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);

    // Seven downloads finishing in one frame: five writes at once, two at its end.
    std::vector<Outcome> downloads(LOADS);
    for (int i = 0; i < LOADS; ++i) {
        m_server.Serve("/w" + std::to_string(i) + ".png", m_png);
        Ask(m_server.Url("/w" + std::to_string(i) + ".png"), downloads[i]);
    }
    // All seven transfers are complete before the next frame is driven, so their writes compete
    // for the five slots in that one frame.
    ASSERT_TRUE(WebDownload::WaitForTransfers(5000ms));
    driver.Step();
    for (int i = 0; i < LOADS; ++i) {
        EXPECT_EQ(downloads[i].successes.size(), 1u) << i;
        EXPECT_EQ(CacheFileOf(m_server.Url("/w" + std::to_string(i) + ".png")), m_png) << i;
    }
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 2);
    driver.Step();
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);
}

TEST_F(WebImageTest, FailedAndStoppedDiskOperationsGiveTheirSlotsBack) {
    FixTheClock();
    // A non-empty directory where each cache file belongs: the read fails, the
    // copy cannot be deleted, and the write after the download fails too.
    constexpr int BLOCKED = 6;
    std::vector<Outcome> blocked(BLOCKED);
    for (int i = 0; i < BLOCKED; ++i) {
        const std::string path = "/blocked" + std::to_string(i) + ".png";
        m_server.Serve(path, m_png);
        const std::string file = WebImage::DiskPath(WebImage::ImageKey(m_server.Url(path)));
        // Something inside the directory keeps it from being removed as the damaged copies are, so
        // the path stays blocked for the write as well.
        ASSERT_TRUE(FS::CreateDirectories(file + "/inside"));
        ASSERT_TRUE(FS::SetLastWriteTimeMillis(file, NOW_MS - 10));
        Ask(m_server.Url(path), blocked[i]);
    }
    // Waits for the slots too, because an answer can reach the caller while its disk work still
    // counts as running.
    ASSERT_TRUE(RunUntil([&] {
        for (const Outcome& o : blocked)
            if (o.Calls() == 0) return false;
        return WebImage::IOOperationsInFlight() == 0;
    }));
    // A disk that fails both ways costs only the cache copy; the download still delivers each
    // picture.
    for (const Outcome& o : blocked) EXPECT_EQ(o.successes.size(), 1u);

    // Loads stopped with their host (two of them still waiting for a slot).
    std::vector<Outcome> stopped(7);
    for (int i = 0; i < 7; ++i) {
        const std::string url = m_server.Url("/s" + std::to_string(i) + ".png");
        PutCacheFile(url, m_png, 10.0);
        Ask(url, stopped[i]);
    }
    ASSERT_EQ(WebImage::IOOperationsInFlight(), 5);
    // The loads run as routines on this helper object, so destroying it ends them all in mid-work.
    // The slots must come back at once, without a frame to pass.
    Engine::DestroyImmediate(CoroutineHelper::Instance()->GetGameObject());
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);

    // Later loads never stall.
    std::vector<Outcome> later(5);
    for (int i = 0; i < 5; ++i) {
        const std::string url = m_server.Url("/later" + std::to_string(i) + ".png");
        PutCacheFile(url, m_png, 10.0);
        Ask(url, later[i]);
        // No frame is driven in this loop, so all five are answered inside their calls only if
        // every slot is free again and a new host has taken over the routines.
        EXPECT_EQ(later[i].successes.size(), 1u) << i;
    }
}

TEST_F(WebImageTest, AThrowingSuccessCallbackIsContainedAndTheCachesStillFill) {
    m_server.Serve("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    int calls = 0;
    // Only the success callback is given, so the other arguments keep their defaults. It throws
    // after counting, and the count of one below shows that it isn't called again.
    WebImage::Request(url, [&](const WebImage::ServerImage&) {
        ++calls;
        throw std::runtime_error("caller fault");
    });
    // The download can't call back before a frame is driven, so a capture set up after the request
    // is still in time for the throw.
    Engine::LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    driver.Step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(InMemory(url));
    EXPECT_EQ(CacheFileOf(url), m_png);
    EXPECT_EQ(WebImage::IOOperationsInFlight(), 0);
    // Missing callbacks are skipped.
    WebImage::Request(url, nullptr);
    WebImage::Request(m_server.Url("/missing.png"), nullptr);
    // Without callbacks there is nothing to observe on this side, so the server's count shows that
    // the request went out; the frames after it let the failure be handled.
    ASSERT_TRUE(RunUntil([&] { return m_server.Hits("/missing.png") > 0; }));
    driver.Step(3);
}

TEST_F(WebImageTest, KeysCutTheAddressAtItsHalfAndNameOnlyDigitFilesInTheCacheDirectory) {
    // The key is 64 bits wide: its upper 32 come from the first half of the address and its lower
    // 32 from the second, so each half can be compared on its own.
    const auto upper = [](const std::string& url) { return WebImage::ImageKey(url) >> 32; };
    const auto lower = [](const std::string& url) { return WebImage::ImageKey(url) & 0xffffffffu; };
    // Four characters: two and two; five: two and three.
    EXPECT_EQ(upper("abcd"), upper("abxy"));
    EXPECT_EQ(lower("abcd"), lower("zzcd"));
    EXPECT_NE(upper("abcd"), upper("axcd"));
    EXPECT_EQ(upper("abcde"), upper("abxyz"));
    // Five characters are cut after 5 / 2 = 2, so "cde" is the second half of both addresses,
    // whatever the first two are.
    EXPECT_EQ(lower("abcde"), lower("qqcde"));
    EXPECT_NE(lower("abcde"), lower("abqde"));
    EXPECT_EQ(WebImage::ImageKey("same"), WebImage::ImageKey("same"));

    const auto onlyDigitsAfterPrefix = [](const std::string& name) {
        // Five is the length of the prefix, so a name of that size has no digits at all. A leading
        // zero is allowed only for the number 0 itself, which gives each key a single spelling.
        if (name.rfind("CACHE", 0) != 0 || name.size() == 5) return false;
        const std::string digits = name.substr(5);
        return digits.find_first_not_of("0123456789") == std::string::npos && (digits == "0" || digits[0] != '0');
    };
    // Slashes, dots, escapes, a line break and an empty address: none of their characters may
    // reach the file name, which is built from the key's number alone.
    for (const std::string url : {"http://h/a.png", "http://h/../../etc/passwd", "https://h/%2e%2e/x\n/y", "a", ""}) {
        const uint64_t key = WebImage::ImageKey(url);
        const std::string path = WebImage::DiskPath(key);
        const std::string directory = Platform::DataRoot::TemporaryCachePath() + "/";
        ASSERT_EQ(path.compare(0, directory.size(), directory), 0) << url;
        const std::string name = path.substr(directory.size());
        EXPECT_TRUE(onlyDigitsAfterPrefix(name)) << name;
        EXPECT_EQ(name, "CACHE" + std::to_string(key));
    }
}

// A view that shows a downloaded picture on its image.
class PictureView : public BaseBehaviour {
public:
    void Show(const std::string& url, const std::string& cancelKey) {
        // The callback uses this view, so it must not run once the view is destroyed. Asking
        // through the behaviour records the cancel key, and the behaviour's end cancels the keys
        // recorded.
        ImageRequest(
            url, [this](const WebImage::ServerImage& image) { GetComponent<Engine::Image>()->SetTexture(image.texture); },
            nullptr, nullptr, cancelKey);
    }
};

TEST_F(WebImageTest, ADestroyedBehaviourCancelsItsRequestsAndALiveOneShowsItsPicture) {
    m_server.Hold("/a.png", m_png);
    const std::string url = m_server.Url("/a.png");
    Engine::GameObject* goneObject = Engine::GameObject::Create("gone");
    goneObject->AddComponent<Engine::Image>();
    PictureView* gone = goneObject->AddComponent<PictureView>();
    Engine::GameObject* liveObject = Engine::GameObject::Create("live");
    Engine::Image* liveImage = liveObject->AddComponent<Engine::Image>();
    PictureView* live = liveObject->AddComponent<PictureView>();

    gone->Show(url, "gone-1");
    gone->Show(url, "gone-2");
    gone->Show(url, "gone-1");
    // An empty key starts no request, so there is nothing to cancel later and it is missing from
    // the list of keys.
    gone->Show(url, "");
    EXPECT_EQ(gone->ImageRequestKeys(), (std::vector<std::string>{"gone-1", "gone-2"})) << "each key once, in order";
    live->Show(url, "live");
    Engine::Destroy(goneObject);
    // Destroy only marks the object; this frame carries it out and cancels the registrations. The
    // server still holds its answer, so the picture arrives after the view has gone.
    driver.Step();
    EXPECT_FALSE(WebImage::IsRegistered("gone-1", WebImage::ImageKey(url)));
    EXPECT_FALSE(WebImage::IsRegistered("gone-2", WebImage::ImageKey(url)));

    m_server.Release();
    // Both views asked for the same address, so this also shows that cancelling one view's keys
    // leaves the other's request alone.
    ASSERT_TRUE(RunUntil([&] { return liveImage->GetTexture() != nullptr; }));
    driver.Step(2);
    EXPECT_EQ(liveImage->GetTexture()->Pixels(), m_picture.Pixels());

    // CancelRequests forgets the keys; a copy starts without them.
    live->Show(url, "again");
    // The key of the finished request is still listed: a key leaves the list through
    // CancelRequests, not through its answer.
    EXPECT_EQ(live->ImageRequestKeys(), (std::vector<std::string>{"live", "again"}));
    // If a copy took the keys along, its end would cancel requests that belong to the original.
    const PictureView copy(*live);
    EXPECT_TRUE(copy.ImageRequestKeys().empty());
    live->CancelRequests();
    EXPECT_TRUE(live->ImageRequestKeys().empty());
}

}  // namespace
