// The consent request over the loopback back end: it must reach the back end
// whatever else holds requests back, so it survives a restart in the cache
// file and goes out while the back end has frozen requests.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/json.h"
#include "backend/client/server_module.h"
#include "backend/services/gdpr/gdpr_server.h"
#include "core/facade/kestrun.h"
#include "platform/net/reachability.h"
#include "tests/support/backend_client_fixture.h"

namespace {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using TestSupport::BackendRequest;

constexpr const char* CONSENT_PATH = "/gdpr/consent";

class GDPRRequestTest : public TestSupport::BackendClientTest {
protected:
    // The text of the one consent element the back end received; none without exactly one.
    static std::optional<std::string> ElementOf(const BackendRequest& request) {
        const JsonValue args = ArgsOf(request);
        const JsonValue* list = args.IsTable() ? args.AsTable().Find("consent_list") : nullptr;
        if (!list || !list->IsList() || list->AsList().size() != 1) return std::nullopt;
        return JSON::JsonEncode(list->AsList()[0]);
    }
    static std::optional<std::string> Element(const char* consentID, const char* status, int64_t deviceTime) {
        return JSON::JsonEncode(JsonValue(JsonTable{{"consent_id", consentID}, {"status", status}, {"device_time", deviceTime}}));
    }
};

TEST_F(GDPRRequestTest, AConsentQueuedOfflineIsSentAfterARestartFromTheCacheFile) {
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    {
        SVServer::Requests::GDPRServer gdpr;
        gdpr.UpdateGDPRAgreed("v7", true, 1700000123456);
    }
    driver.RunFor(1.0);
    ASSERT_TRUE(SeenOn(CONSENT_PATH).empty());
    // The application goes to the background and is then killed.
    Client().DoOnApplicationPause(true);
    m_module.reset();
    Restart();

    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    m_module = std::make_unique<SVServer::ServerModule>(nullptr);
    SVCore::Kestrun::InitialiseServerKestrun(m_module.get());
    ASSERT_TRUE(RunUntil([&] { return !SeenOn(CONSENT_PATH).empty(); }));
    const std::vector<BackendRequest> seen = SeenOn(CONSENT_PATH);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].signature, BackendRequest::Signature::Valid);
    EXPECT_EQ(ElementOf(seen[0]), Element("v7", "consented", 1700000123456));
}

TEST_F(GDPRRequestTest, AConsentGoesOutWhileTheBackEndHasFrozenRequests) {
    Client().GetAuthPlayer().SetFreezeRequests(true);
    SVServer::Requests::GDPRServer gdpr;
    gdpr.UpdateGDPRAgreed("v8", false, 42);
    ASSERT_TRUE(RunUntil([&] { return !SeenOn(CONSENT_PATH).empty(); }));
    const std::vector<BackendRequest> seen = SeenOn(CONSENT_PATH);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(ElementOf(seen[0]), Element("v8", "refused", 42));
    EXPECT_TRUE(Client().GetAuthPlayer().freezeRequests());
}

}  // namespace
