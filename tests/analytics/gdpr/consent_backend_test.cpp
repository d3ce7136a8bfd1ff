// Consent against the loopback back end over whole runs of the packaged boot
// scene: an answer given before the player exists still reaches the back
// end; an answer is on storage at once, so a run killed right after it keeps
// it; agreeing and declining upload their status; the back end's record is
// reconciled with the local answer; reconciliation waits for both a settings
// update and a player answer, in either order; the consent route checks what
// it keeps.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/gdpr/gdpr_answers.h"
#include "analytics/gdpr/gdpr_data.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "backend/services/gdpr/gdpr.h"
#include "core/handles/handle_target.h"
#include "engine/resources.h"
#include "platform/storage/key_value_store.h"
#include "tests/analytics/gdpr/consent_fixture.h"

namespace ConsentTest {
namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVGDPR::GDPRAnswers;
using SVGDPR::GDPRData;

// Each test boots the packaged scene, answers through the pop-up or the stored answers, and lets
// the request queue run against the loopback back end. It then compares three places: the local
// answer, the uploads written as "status@time", and the consents the back end keeps for the
// player. NextRun starts the game again over the same storage, which is how the tests tell kept
// state from state in memory. The policy version is read from the packaged configuration, so the
// tests follow it when it changes.
std::string PackagedVersion() { return GDPRData::Load("Configs/GDPRData")->version; }

// Builds one consent entry with the same keys that KeptStatus reads, so records planted by a test
// have the shape of uploaded ones.
JsonTable Element(const std::string& id, const std::string& status, int64_t time) {
    return JsonTable{{"consent_id", id}, {"status", status}, {"device_time", time}};
}

class ConsentBackendTest : public ConsentRunTest {
protected:
    void SetUp() override {
        ConsentRunTest::SetUp();
        GoOnline();
    }
    // A run that lets the player, the settings and the reconciliation settle.
    void Settle() {
        // The module is tested for null first because it does not exist until the boot has
        // progressed. One reconciliation must have happened and the queue must be idle, or an
        // upload could still be under way. A failed assertion here leaves only this helper; the
        // calling test goes on.
        ASSERT_TRUE(RunUntil([] { return Consent() && Consent()->RecordUpdates() >= 1 && QueueIdle(); }));
    }
    // Gives no value both for an unknown player and for a player without a consent record. An
    // empty list is a different result: a record that holds nothing.
    std::optional<JsonList> KeptConsents() const {
        auto player = m_backend.FindPlayer(PlayerId());
        return player ? player->consents : std::nullopt;
    }
    // The status the back end keeps for `consentId`, "(none)" without one.
    std::string KeptStatus(const std::string& consentId) const {
        const auto consents = KeptConsents();
        if (!consents) return "(none)";
        // The first entry with the id wins. Every entry needs both keys, since the lookups are
        // dereferenced without a check.
        for (const JsonValue& element : *consents)
            if (std::string(element.AsTable().Find("consent_id")->AsString()) == consentId)
                return std::string(element.AsTable().Find("status")->AsString());
        return "(none)";
    }
};

TEST_F(ConsentBackendTest, AFirstRunAnswerGivenBeforeThePlayerExistsReachesTheBackEndAndIsNotAskedAgain) {
    Boot();
    PopUpGDPR* popUp = OpenPopUp();
    ASSERT_NE(popUp, nullptr) << "shown at start-up, inside the region";
    // Guards the premise: with a player already present, the answer could be uploaded directly and
    // the reconciliation path would not be tested.
    ASSERT_TRUE(PlayerId().empty()) << "answered before the player exists";
    popUp->OnTickPressed();
    popUp->OnAgreePressed(true);
    popUp->OnClosedPopUpPressed();
    // Read before the uploads happen. They must carry the moment of the answer, not the later
    // moment of sending.
    const int64_t answered = GDPRAnswers::TimeAgreed(PackagedVersion());
    Settle();
    // The reconciliation sends the answer the queue dropped without a player
    // (again for a player answer that came before the back end kept it).
    const std::vector<std::string> uploads = Uploads(PackagedVersion());
    ASSERT_FALSE(uploads.empty());
    for (const std::string& upload : uploads) EXPECT_EQ(upload, "consented@" + std::to_string(answered));
    EXPECT_EQ(KeptStatus(PackagedVersion()), "consented");
    // The same answer is also kept under a second id for device consent, beside the policy
    // version.
    EXPECT_EQ(KeptStatus(GDPRManager::DEVICE_CONSENT), "consented");
    EXPECT_TRUE(Consent()->CanTrack());

    NextRun();
    Settle();
    EXPECT_FALSE(Consent()->PopupShown());
    EXPECT_EQ(GDPRAnswers::Agreed(PackagedVersion()), true);
    ASSERT_NE(Consent()->GetRecord(), nullptr) << "the player answer carries the back end's record";
    // Matching entries need no correction, so a settled second run must not send the answer again.
    EXPECT_TRUE(Uploads(PackagedVersion()).empty()) << "the record agrees with the answer";
    EXPECT_TRUE(Consent()->CanTrack());
}

TEST_F(ConsentBackendTest, ARunKilledRightAfterTheAnswerKeepsItAndTheClose) {
    Boot();
    PopUpGDPR* popUp = OpenPopUp();
    ASSERT_NE(popUp, nullptr);
    popUp->OnAgreePressed(false);
    // The close has to be complete before the run is cut off, because the test claims that both
    // the answer and the close survive.
    ASSERT_TRUE(RunUntil([] { return OpenPopUp() == nullptr; }));
    NextRun();  // no pause, no quit: only what was flushed survives
    EXPECT_EQ(GDPRAnswers::Agreed(PackagedVersion()), false);
    EXPECT_FALSE(Consent()->PopupShown()) << "answered: not asked again";
    EXPECT_TRUE(Consent()->WasConsentAsked());
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(GDPRManager::PREF_GDPR_NEVER_ASKED, 0), 1);
}

struct AnswerCase {
    const char* name;
    bool agreed;
    const char* status;
};

// Runs the same steps for agreeing and declining; only the expected status differs.
class ConsentAnswerTest : public ConsentBackendTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsentAnswerTest, TheAnswerOfAKnownPlayerIsUploadedAndKept) {
    const AnswerCase& c = GetParam();
    Platform::DeviceLocation::SetCountry(std::string("US"));  // a first run outside: no pop-up
    Boot();
    Settle();
    EXPECT_EQ(OpenPopUp(), nullptr);
    // The first run outside the region created the player without asking. Moving inside it makes
    // the second run show the pop-up to a player who is already known.
    Platform::DeviceLocation::SetCountry(std::string("DE"));
    NextRun();
    PopUpGDPR* popUp = OpenPopUp();
    ASSERT_NE(popUp, nullptr);
    ASSERT_FALSE(PlayerId().empty());
    popUp->OnTickPressed();
    popUp->OnAgreePressed(c.agreed);
    // Waits for the upload itself before settling, so the check below cannot pass on an empty
    // list.
    ASSERT_TRUE(RunUntil([&] { return !Uploads(PackagedVersion()).empty(); }));
    // Only the part before '@' is compared, "refused" out of "refused@" and a time, as the time of
    // the answer does not matter here.
    for (const std::string& upload : Uploads(PackagedVersion())) EXPECT_EQ(upload.substr(0, upload.find('@')), c.status);
    Settle();
    EXPECT_EQ(KeptStatus(PackagedVersion()), c.status);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentAnswerTest,
                         ::testing::Values(AnswerCase{"Agreeing", true, "consented"},
                                           AnswerCase{"Declining", false, "refused"}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// In every case the local answer is "agree"; the cases differ in what the back end holds when the
// next run starts.
struct RecordCase {
    const char* name;
    // Statuses of the server's elements for the policy version, each with its time offset from the local answer.
    std::vector<std::pair<const char*, int64_t>> elements;
    // Removes the record altogether, which is not the same as a record with an empty element list.
    bool noRecord;
    int uploads;           // of the local "agree" for the policy version
    // Only a revocation by the back end clears the local answer, and it does so although its time
    // is older. A newer refusal neither changes the answer nor triggers an upload.
    bool storedAfter;      // the local answer after reconciling
    bool canTrackAfter;
};

class ConsentRecordTest : public ConsentBackendTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ConsentRecordTest, TheBackEndsRecordIsReconciledWithTheLocalAnswer) {
    const RecordCase& c = GetParam();
    Boot();
    ASSERT_NE(OpenPopUp(), nullptr);
    OpenPopUp()->OnTickPressed();
    OpenPopUp()->OnAgreePressed(true);
    OpenPopUp()->OnClosedPopUpPressed();
    Settle();
    const std::string version = PackagedVersion();
    const int64_t answered = GDPRAnswers::TimeAgreed(version);
    // The record is replaced between two runs, after the first has settled, so that only the next
    // run's reconciliation sees it.
    if (c.noRecord) {
        ASSERT_TRUE(m_backend.SetPlayerConsents(PlayerId(), std::nullopt));
    } else {
        JsonList elements;
        // Times are relative to the real answer. With an answer at 50000, an offset of -1000 gives
        // 49000, older than the answer, and 1000 gives 51000, newer.
        for (const auto& [status, offset] : c.elements) elements.emplace_back(Element(version, status, answered + offset));
        ASSERT_TRUE(m_backend.SetPlayerConsents(PlayerId(), elements));
    }

    NextRun();
    Settle();
    // Builds the expected list by repetition: 0 uploads give an empty list, 1 gives a single
    // "consented@" line with the original time of the answer.
    const std::vector<std::string> expected(static_cast<size_t>(c.uploads), "consented@" + std::to_string(answered));
    EXPECT_EQ(Uploads(version), expected);
    EXPECT_EQ(GDPRAnswers::Agreed(version), c.storedAfter);
    // Clearing the answer must clear its time as well; a leftover time would describe an answer
    // that no longer exists.
    if (!c.storedAfter) {
        EXPECT_EQ(GDPRAnswers::TimeAgreed(version), 0);
    }
    EXPECT_EQ(Consent()->CanTrack(), c.canTrackAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ConsentRecordTest,
    ::testing::Values(RecordCase{"ConsentedAgrees", {{"consented", -1000}}, false, 0, true, true},
                      RecordCase{"OlderRefusalIsCorrected", {{"refused", -1000}}, false, 1, true, true},
                      RecordCase{"NewerRefusalIsLeftAlone", {{"refused", 1000}}, false, 0, true, true},
                      RecordCase{"AdminRevokedClearsTheAnswer", {{"admin_revoked", -1000}}, false, 0, false, false},
                      RecordCase{"NoRecordUploads", {}, true, 1, true, true},
                      RecordCase{"UnknownStatusFirstCountsAsRefused", {{"paused", -1000}}, false, 1, true, true},
                      RecordCase{"UnknownStatusKeepsThePreviousValue", {{"consented", -1000}, {"paused", -1000}}, false,
                                 0, true, true}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// A consent module of the test's own policy version, beside the boot's.
struct OrderDelegate : GDPRManager::IDelegate, SVCore::HandleTarget {
    // The packaged data is copied before the version is changed, so the configuration used by the
    // booted module stays as it is. The separate version lets this manager's uploads be told from
    // the boot's.
    std::shared_ptr<const GDPRData> data = [] {
        auto d = std::make_shared<GDPRData>(*GDPRData::Load("Configs/GDPRData"));
        d->version = "order_v";
        return std::shared_ptr<const GDPRData>(d);
    }();
    std::shared_ptr<const GDPRData> GetGDPRData() override { return data; }
    // There is no pop-up to show here; the answer comes from storage.
    std::shared_ptr<const Engine::Prefab> GetGDPRPopUpTemplate() override { return nullptr; }
    bool ProjectOverrideGDPRShow() override { return true; }
};

class ConsentOrderTest : public ConsentBackendTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ConsentOrderTest, APlayerAnswerWithoutARecordAndASettingsUpdateReconcileInEitherOrder) {
    const bool playerAnswerFirst = GetParam();
    Platform::DeviceLocation::SetCountry(std::string("US"));
    Boot();
    Settle();
    // Stored before the manager is initialised. The time 5000 is what must come back in the
    // upload, "consented@5000".
    GDPRAnswers::Store("order_v", true, 5000);
    // Declared before the manager, so it is destroyed after it and the pointer given to Initialise
    // stays valid for the manager's whole life.
    OrderDelegate delegate;
    GDPRManager manager;
    manager.Initialise(&delegate);
    // Drops the requests of the boot and the settling, so that the uploads counted below follow
    // from the two calls under test.
    m_backend.ClearRequests();
    if (playerAnswerFirst) {
        // A null record stands for a player answer that carries no consent. It still counts as an
        // answer, so it fulfils one of the two conditions.
        manager.SetConsentRecord(nullptr);
        EXPECT_EQ(manager.RecordUpdates(), 0) << "no settings update yet";
        manager.HandleGameSettingsUpdated();
    } else {
        manager.HandleGameSettingsUpdated();
        EXPECT_EQ(manager.RecordUpdates(), 0) << "no player answer yet";
        manager.SetConsentRecord(nullptr);
    }
    // The second of the two events triggers exactly one reconciliation, whichever it was.
    EXPECT_EQ(manager.RecordUpdates(), 1);
    ASSERT_TRUE(RunUntil([] { return QueueIdle(); }));
    EXPECT_EQ(Uploads("order_v"), std::vector<std::string>{"consented@5000"});
}

INSTANTIATE_TEST_SUITE_P(Orders, ConsentOrderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PlayerAnswerFirst" : "SettingsUpdateFirst");
                         });

// Elements are given as id, status and time, with the HTTP status the route must answer.
struct UploadCase {
    const char* name;
    std::vector<std::tuple<const char*, const char*, int64_t>> elements;
    int httpStatus;
};

class ConsentRouteTest : public ConsentBackendTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(ConsentRouteTest, TheRouteKeepsOnlyOneSoundElement) {
    const UploadCase& c = GetParam();
    Platform::DeviceLocation::SetCountry(std::string("US"));
    Boot();
    Settle();
    // Starts from an empty list instead of no record, so the size read at the end has a value to
    // read, and a kept element can only come from this upload.
    ASSERT_TRUE(m_backend.SetPlayerConsents(PlayerId(), JsonList{}));
    m_backend.ClearRequests();
    std::vector<std::shared_ptr<SVServer::Requests::GDPRConsentRecord::Element>> elements;
    for (const auto& [id, status, time] : c.elements) {
        auto element = std::make_shared<SVServer::Requests::GDPRConsentRecord::Element>();
        element->consentID = std::string(id);
        element->status = std::string(status);
        element->deviceTime = time;
        elements.push_back(element);
    }
    // The request is sent directly, past the consent module, because some cases hold elements that
    // must reach the route as they are.
    SVServer::Requests::GDPR::Update(SVServer::Requests::GDPR::GDPROptions(elements), {}, {});
    // Other traffic may arrive at the same time, so requests are filtered by the route's path.
    auto consentRequests = [&] {
        std::vector<TestSupport::BackendRequest> found;
        for (const auto& request : m_backend.Requests())
            if (request.path == "/gdpr/consent") found.push_back(request);
        return found;
    };
    // Waiting for the idle queue as well as the first arrival means that a repeated request would
    // be counted by the check below.
    ASSERT_TRUE(RunUntil([&] { return !consentRequests().empty() && QueueIdle(); }));
    const auto requests = consentRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].httpStatus, c.httpStatus) << requests[0].answerBody;
    // A rejected upload must leave nothing behind. The case with two elements, each sound by
    // itself, keeps neither of them, not just the first.
    EXPECT_EQ(KeptConsents()->size(), c.httpStatus == 200 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Uploads, ConsentRouteTest,
    ::testing::Values(UploadCase{"OneSoundElement", {{"v1", "consented", 7}}, 200},
                      UploadCase{"TwoElements", {{"v1", "consented", 7}, {"v2", "refused", 8}}, 400},
                      UploadCase{"NoElement", {}, 400},
                      UploadCase{"RevokedIsTheBackEndsOwn", {{"v1", "admin_revoked", 7}}, 400},
                      UploadCase{"EmptyConsentId", {{"", "refused", 7}}, 400}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ConsentTest
