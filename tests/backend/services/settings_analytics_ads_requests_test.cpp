// The settings, analytics and impression requests against the loopback back
// end over real HTTP: what goes out (method, path, arguments), the flags it is
// queued with, and what reaches the settings service's delegate.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/model/json.h"
#include "backend/queue/queue_item.h"
#include "backend/services/ads/ads_requests.h"
#include "backend/services/ads/ads_server.h"
#include "backend/services/analytics/server_analytics.h"
#include "backend/services/settings/game_settings_request.h"
#include "backend/services/settings/game_settings_server.h"
#include "platform/clock.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/json_print.h"
#include "tests/support/service_fixture.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Requests::AdsRequests;
using SVServer::Requests::AdsServer;
using SVServer::Requests::GameSettingsServer;
using SVServer::Requests::ServerAnalytics;
using SVServer::Server::QueueItem;
using SVServer::Server::ResponseHandlerPtr;
using TestSupport::BackendRequest;
using TestSupport::ScriptedAnswer;

// Sends requests through the services and looks at them from both ends: first as the item waiting
// in the client's queue, with its flags, then as the request that the loopback back end received.
// The queue has to be inspected before the test runs the client, because the item leaves it once
// the request is done. For settings, a delegate double notes each callback in a log, which the
// tests wait on and compare. One further fixture goes without a client.
class SettingsManagerDouble : public GameSettingsServer::IDelegate {
public:
    std::vector<std::string> log;
    ResponseHandlerPtr handler;
    void GetGameSettingsSuccess(const ResponseHandlerPtr& h) override { Got("success", h); }
    void GetGameSettingsCache(const ResponseHandlerPtr& h) override { Got("cache", h); }
    void GetGameSettingsFail() override { log.push_back("fail"); }

private:
    void Got(const char* what, const ResponseHandlerPtr& h) {
        handler = h;
        log.push_back(what);
    }
};

class ReportRequestsTest : public TestSupport::BackendClientTest {
protected:
    // The item queued for `endpoint`, or none.
    const QueueItem* Queued(const std::string& endpoint) {
        // Returns the first item for the endpoint as a borrowed pointer. It is good only while the
        // queue holds the item, so the tests read its fields before they call RunUntil.
        for (const auto& item : Client().GetRequestQueue().Items())
            if (item->request.endpoint == endpoint) return item.get();
        return nullptr;
    }
    // Gives a null JSON value when the data is not a table or has no "args", so a malformed
    // request shows up as a failed comparison. The found member lives inside the local data, which
    // is why it is returned as a copy.
    static JsonValue ArgsOf(const BackendRequest& request) {
        const JsonValue data = request.RequestData();
        const JsonValue* args = data.IsTable() ? data.AsTable().Find("args") : nullptr;
        return args ? *args : JsonValue();
    }
    // Expected arguments are decoded and compared as values, so spacing in the text plays no part.
    static JsonValue Json(const char* text) { return JSON::JsonDecode(text); }
};

TEST_F(ReportRequestsTest, SettingsRequestGoesOutCachedUnderTheDocumentsId) {
    SettingsManagerDouble manager;
    GameSettingsServer server(&manager);
    server.GetGameSettings(0);

    const QueueItem* item = Queued("games-settings");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->request.method, "GET");
    EXPECT_TRUE(item->request.cacheToDisk);
    EXPECT_EQ(item->request.cacheObjectIDs, (std::vector<std::string>{"settings"}));
    EXPECT_FALSE(item->request.retryRequestFromDisk);
    EXPECT_FALSE(item->request.ignoreFrozenRequestsFlag);
    // Matches the 0 that was handed to GetGameSettings above.
    EXPECT_EQ(item->cacheTimeout, 0);
    ASSERT_EQ(item->callbacks.size(), 1u);
    EXPECT_EQ(item->callbacks[0].group, "");

    ASSERT_TRUE(RunUntil([&] { return !manager.log.empty(); }));
    EXPECT_EQ(manager.log, std::vector<std::string>{"success"});
    const auto seen = SeenOn("/games-settings");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The test never names these two arguments, yet they must go out with the request. The same
    // pair appears in the analytics and impression requests below.
    EXPECT_EQ(ArgsOf(seen[0]), Json(R"({"limit": 1000, "sort_by": "new"})"));
    EXPECT_TRUE(seen[0].violations.empty());
}

TEST_F(ReportRequestsTest, SettingsFailureReachesTheManagerWithoutDetails) {
    // The answer is scripted before the request is made, so that the back end already has the 500
    // when the request arrives.
    m_backend.Script(ScriptedAnswer::Status("GET", "/games-settings", 500));
    SettingsManagerDouble manager;
    GameSettingsServer server(&manager);
    server.GetGameSettings(0);
    ASSERT_TRUE(RunUntil([&] { return !manager.log.empty(); }));
    EXPECT_EQ(manager.log, std::vector<std::string>{"fail"});
}

TEST_F(ReportRequestsTest, AnAnswerAfterTheServiceIsGoneIsDropped) {
    SettingsManagerDouble manager;
    {
        // The inner scope destroys the service while its request is still queued. The manager
        // lives on outside it, so a callback that came through after all would land in the log and
        // fail the test.
        GameSettingsServer server(&manager);
        server.GetGameSettings(0);
    }
    // Waits for the item to leave the queue, since the log is meant to stay empty and cannot
    // signal that the answer was handled.
    ASSERT_TRUE(RunUntil([&] { return Queued("games-settings") == nullptr; }));
    EXPECT_TRUE(manager.log.empty());
}

class NoClientTest : public TestSupport::ServiceTest {};

// There is no RunUntil here: the failure has to be in the log as soon as the call returns, because
// without a client no later answer would bring it.
TEST_F(NoClientTest, WithoutABackEndClientTheSettingsRequestFailsAtOnce) {
    SettingsManagerDouble manager;
    GameSettingsServer server(&manager);
    server.GetGameSettings(0);
    EXPECT_EQ(manager.log, std::vector<std::string>{"fail"});
}

// Covers how the options shape the arguments. An empty batch still sends "events" as an empty
// list, and "force_record_analytics" appears only when forced, being left out instead of sent as
// false.
TEST_F(ReportRequestsTest, AnalyticsBatches) {
    struct BatchCase {
        const char* what;
        JsonList events;
        bool force;
        const char* args;
    };
    const std::vector<BatchCase> cases = {
        {"events, not forced", {Json(R"({"event": "level_complete", "stage": 3})"), Json(R"({"event": "ad_shown"})")}, false,
         R"({"limit": 1000, "sort_by": "new", "events": [{"event": "level_complete", "stage": 3}, {"event": "ad_shown"}]})"},
        {"no events", {}, false, R"({"limit": 1000, "sort_by": "new", "events": []})"},
        {"forced", {Json(R"({"event": "purchase"})")}, true,
         R"({"limit": 1000, "sort_by": "new", "events": [{"event": "purchase"}], "force_record_analytics": true})"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the requests of the previous round, so that exactly one is seen in each.
        m_backend.ClearRequests();
        ServerAnalytics::Send(ServerAnalytics::AnalyticsOptions(c.events, c.force));
        const QueueItem* item = Queued("analytics_events");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->request.method, "POST");
        // This flag and the next are the reverse of the settings request: a batch may be retried
        // from disk and goes out even while requests are frozen, but its answer is not cached.
        EXPECT_TRUE(item->request.retryRequestFromDisk);
        EXPECT_TRUE(item->request.ignoreFrozenRequestsFlag);
        EXPECT_FALSE(item->request.cacheToDisk);
        EXPECT_FALSE(item->request.cacheObjectIDs);
        // Waits until the request was seen and its item has also left the queue. Otherwise Queued
        // could return the old item in the next round.
        ASSERT_TRUE(RunUntil([&] { return !SeenOn("/analytics_events").empty() && !Queued("analytics_events"); }));
        const auto seen = SeenOn("/analytics_events");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "POST");
        EXPECT_EQ(ArgsOf(seen[0]), Json(c.args));
    }
}

TEST_F(ReportRequestsTest, ImpressionReports) {
    // The clock is fixed before the report is sent, so the expected device time can be written out
    // exactly.
    Platform::Clock::SetNowSource([] { return int64_t{1700000123456}; });
    AdsServer ads;
    ads.SendMopubILRD(R"({"revenue":0.002,"network":"x"})");
    const QueueItem* item = Queued("mopub-impressions");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->request.method, "POST");
    EXPECT_FALSE(item->request.cacheToDisk);
    EXPECT_FALSE(item->request.retryRequestFromDisk);
    EXPECT_FALSE(item->request.ignoreFrozenRequestsFlag);
    // The device's vendor id, the report passed on as text and the 64-bit time.
    const JsonTable& args = item->request.requestData.args;
    // The id is not known to the test beforehand. It is checked to be a text with content and then
    // copied into the expected table, which lets the whole argument table be compared at once.
    const JsonValue* vendorID = args.Find("vendor_id");
    ASSERT_NE(vendorID, nullptr);
    ASSERT_TRUE(vendorID->IsString());
    EXPECT_FALSE(vendorID->AsString().empty());
    JsonTable expected{{"limit", 1000}, {"sort_by", "new"}};
    expected.Set("vendor_id", *vendorID);
    expected.Set("ildr_response", R"({"revenue":0.002,"network":"x"})");
    expected.Set("device_time_ms", int64_t{1700000123456});
    EXPECT_EQ(JsonValue(args), JsonValue(expected));

    ASSERT_TRUE(RunUntil([&] { return !SeenOn("/mopub-impressions").empty() && !Queued("mopub-impressions"); }));
    // The report must arrive as the same text that was passed in. Had it been decoded on the way,
    // the member would be a table and not a string.
    EXPECT_EQ(MemberOf(ArgsOf(SeenOn("/mopub-impressions")[0]).AsTable(), "ildr_response").AsString(),
              R"({"revenue":0.002,"network":"x"})");
}

}  // namespace
