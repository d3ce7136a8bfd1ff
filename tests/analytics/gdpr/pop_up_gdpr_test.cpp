// The consent pop-up from the packaged template: paragraphs and links laid
// out from the data (copies in the text group), links opened only when they
// are https addresses, the tick unlocking the accept button, the decline
// button and footer only when declining is allowed, and the answer stored
// before anything else, with the record's close type.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/gdpr/gdpr_answers.h"
#include "analytics/gdpr/gdpr_data.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "analytics/gdpr/pop_up_gdpr.h"
#include "core/handles/handle_target.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "platform/net/link_opener.h"
#include "tests/analytics/gdpr/consent_fixture.h"

namespace ConsentTest {
namespace {

using SVGDPR::GDPRAnswers;
using SVGDPR::GDPRData;

// Three links but only two paragraphs: the second link has an empty body key, so it follows the
// first link without a text of its own. The version is the key under which the tests look up the
// stored answer.
std::shared_ptr<const GDPRData> ThreeLinks() {
    auto data = std::make_shared<GDPRData>();
    data->version = "policy_test_3";
    data->titleKey = "GDPR.Title";
    data->footerKey = "GDPR.Footer";
    data->revokeConsentAndroidKey = "GDPR.RevokeAndroid";
    data->revokeConsentIosKey = "GDPR.RevokeIos";
    data->acceptButton = "GDPR.Accept";
    data->bodyLinks = {{"GDPR.Body1", "GDPR.Link1", "https://www.blarevox.com/privacy"},
                       {"", "GDPR.Link2", "https://www.blarevox.com/privacy/partners"},
                       {"GDPR.Body3", "GDPR.Link3", "https://www.blarevox.com/terms"}};
    return data;
}

struct Delegate : SVGDPR::GDPRManager::IDelegate, SVCore::HandleTarget {
    // Held as a member so that a test can put other data here before Show, which hands the
    // delegate to the manager.
    std::shared_ptr<const GDPRData> data = ThreeLinks();
    std::shared_ptr<const GDPRData> GetGDPRData() override { return data; }
    std::shared_ptr<const Engine::Prefab> GetGDPRPopUpTemplate() override {
        return Engine::Resources::LoadPrefab("Prefabs/Popups/PopUpGDPR");
    }
    bool ProjectOverrideGDPRShow() override { return false; }
};

// Resolves a key through the running application's localisation, so it works only after Boot.
// Expected texts are looked up this way and not written out, which keeps the tests independent of
// wording and language.
std::string L(const char* key) { return SVCore::Kestrun::Localisation()->GetLocalisedString(key); }

class PopUpGDPRTest : public ConsentRunTest {
protected:
    void SetUp() override {
        ConsentRunTest::SetUp();
        // Must precede Boot, which reads it. Otherwise the boot scene's module could open a pop-up
        // from the packaged data before Show makes its own manager.
        m_bootConsentModule = false;
        Boot();
    }
    // Shows the pop-up through a consent module of the test's data.
    PopUpGDPR* Show(bool allowNoConsent) {
        // Set before Initialise, because the pop-up opens and lays itself out within that call.
        Settings().allowNoConsent = allowNoConsent;
        // Kept in the fixture so that the manager outlives this call: it has to take the pop-up's
        // close and recompute the verdict, which the tests read afterwards.
        m_manager = std::make_unique<GDPRManager>();
        m_manager->Initialise(&m_delegate);
        return OpenPopUp();
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on after a missing object
    // or button, with the failure recorded.
    static void Press(Engine::GameObject* object) {
        ASSERT_NE(object, nullptr);
        auto* button = object->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr);
        button->Press();
    }
    static Engine::GameObject* Child(PopUpGDPR* popUp, const char* path) {
        // A path that matches nothing gives null, which Press reports as a failure.
        Engine::Transform* found = popUp->GetTransform()->Find(path);
        return found ? found->GetGameObject() : nullptr;
    }
    // The close type of the pop-up's sent record, "(none)" before it was sent.
    std::string CloseType() const {
        // The provider pointer is set by the factory that Boot installs and is null until that has
        // run. Of several records the latest counts.
        const auto sent = m_records ? m_records->SentNamed("player_popup") : std::vector<AnalyticsTesting::RecordingSchemaProvider::Sent>{};
        if (sent.empty()) return "(none)";
        const auto* value = sent.back().data.Find("app_action_context");
        return value && value->IsString() ? std::string(value->AsString()) : "(none)";
    }

    Delegate m_delegate;
    std::unique_ptr<GDPRManager> m_manager;
};

// Walks the agreeing path from layout to close: links are pressed first, since agreeing removes
// them, then the tick, the accept button and finally the close button of the revoke group.
TEST_F(PopUpGDPRTest, ThreeLinksWithoutTheSecondParagraphLayOutTwoParagraphsAndThreeLinksAndAgreeingClearsThem) {
    PopUpGDPR* popUp = Show(true);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->Title()->GetText(), L("GDPR.Title"));
    EXPECT_EQ(popUp->Body()->GetText(), L("GDPR.Body1"));
    std::vector<std::string> texts;
    // These references read as null once their object is destroyed. Raw pointers would dangle in
    // the check after agreeing.
    std::vector<Engine::Ref<Engine::GameObject>> elements;
    for (Engine::Text* text : popUp->TextElements()) {
        texts.push_back(text->GetText());
        elements.emplace_back(text->GetGameObject());
    }
    // The first paragraph is missing from the list because it is the template's own body text,
    // checked above. With these four elements it makes up the five children of the text group.
    EXPECT_EQ(texts, (std::vector<std::string>{L("GDPR.Link1"), L("GDPR.Link2"), L("GDPR.Body3"), L("GDPR.Link3")}));
    EXPECT_EQ(popUp->TextGroup()->GetTransform()->ChildCount(), 5) << "the template's paragraph and link, three copies";
    EXPECT_EQ(Events(PopUpGDPR::EVENT_POPUP_SHOWN).size(), 1u);

    // Each link opens its own address and is reported with the policy version.
    for (size_t i : {0u, 1u, 3u}) Press(elements[i].Get());
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(),
              (std::vector<std::string>{"https://www.blarevox.com/privacy", "https://www.blarevox.com/privacy/partners",
                                        "https://www.blarevox.com/terms"}));
    const auto linkEvents = Events(PopUpGDPR::EVENT_LINK_PRESSED);
    ASSERT_EQ(linkEvents.size(), 3u);
    EXPECT_NE(linkEvents[0].find("\"version\":\"policy_test_3\""), std::string::npos) << linkEvents[0];
    EXPECT_NE(linkEvents[0].find("\"no_consent_allowed\":true"), std::string::npos) << linkEvents[0];

    // The accept button is locked until the tick is set, so this has to come before the press.
    popUp->OnTickPressed();
    Press(Child(popUp, "Panel/AcceptGroup/OkButton"));
    // The answer is stored by the press itself, while the pop-up is still open. A run killed
    // before the close therefore does not depend on the close to record it.
    EXPECT_EQ(GDPRAnswers::Agreed("policy_test_3"), true);
    EXPECT_EQ(Events(PopUpGDPR::EVENT_AGREE_PRESSED).size(), 1u);
    // One frame passes before the references are checked, which gives the removal of the objects
    // time to take effect.
    driver.Step();
    for (const auto& element : elements) EXPECT_EQ(element.Get(), nullptr) << "every copy and every link is removed";
    EXPECT_TRUE(popUp->TextElements().empty());
    // The body object stays and is reused: the same text that held the first paragraph now shows
    // how to revoke, taken from the Android key and not the iOS one.
    EXPECT_EQ(popUp->Body()->GetText(), L("GDPR.RevokeAndroid"));
    EXPECT_FALSE(popUp->AcceptGroup()->ActiveSelf());
    EXPECT_FALSE(popUp->NoThanks()->ActiveSelf());
    EXPECT_FALSE(popUp->Footer()->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(popUp->RevokeGroup()->ActiveSelf());

    // Open on the revoke text until closed; the verdict changes at the close.
    EXPECT_FALSE(m_manager->CanTrack());
    Press(Child(popUp, "Panel/RevokeGroup/CloseButton"));
    // Runs the game until the lookup finds no pop-up, with 600 as the limit so that one that never
    // closes fails the test and does not hang it.
    ASSERT_TRUE(driver.RunUntil([] { return OpenPopUp() == nullptr; }, 600));
    EXPECT_TRUE(m_manager->CanTrack());
    EXPECT_EQ(CloseType(), "Agree");
}

// The setting must reach both the layout and the events: the shown event and the agree event each
// carry no_consent_allowed as false, so a report can tell a forced choice from a free one.
TEST_F(PopUpGDPRTest, WithoutDecliningAllowedNeitherTheDeclineButtonNorTheFooterShows) {
    PopUpGDPR* popUp = Show(false);
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->NoThanks()->ActiveSelf());
    EXPECT_FALSE(popUp->Footer()->GetGameObject()->ActiveSelf());
    const auto shown = Events(PopUpGDPR::EVENT_POPUP_SHOWN);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\"no_consent_allowed\":false"), std::string::npos) << shown[0];
    popUp->OnTickPressed();
    popUp->OnAgreePressed(true);
    const auto agreed = Events(PopUpGDPR::EVENT_AGREE_PRESSED);
    ASSERT_EQ(agreed.size(), 1u);
    EXPECT_NE(agreed[0].find("\"no_consent_allowed\":false"), std::string::npos) << agreed[0];
}

TEST_F(PopUpGDPRTest, TheTickPressedTwiceLeavesTheAcceptButtonDisabledInItsFirstColour) {
    PopUpGDPR* popUp = Show(true);
    ASSERT_NE(popUp, nullptr);
    // Taken before any press, as this is the colour the second tick press must bring back. It must
    // differ from white, or the last comparison could not tell a restored caption from one left
    // unlocked.
    const Engine::Color first = popUp->TextOk()->GetColor();
    EXPECT_FALSE(first == Engine::Color::White()) << "the template's caption starts dimmed";
    EXPECT_FALSE(popUp->Ok()->Interactable());
    // Press returns false on a locked button and runs no handler, which the missing answer on the
    // next line confirms.
    EXPECT_FALSE(popUp->Ok()->Press()) << "the accept button is locked until the tick";
    EXPECT_FALSE(GDPRAnswers::Agreed("policy_test_3").has_value());
    // Goes through the tick box button of the template, so the wiring from button to handler is
    // tested along with the toggle itself.
    Press(Child(popUp, "Panel/AcceptGroup/TickBox"));
    EXPECT_TRUE(popUp->Tick()->ActiveSelf());
    EXPECT_TRUE(popUp->Ok()->Interactable());
    EXPECT_TRUE(popUp->TextOk()->GetColor() == Engine::Color::White());
    Press(Child(popUp, "Panel/AcceptGroup/TickBox"));
    EXPECT_FALSE(popUp->Tick()->ActiveSelf());
    EXPECT_FALSE(popUp->Ok()->Interactable());
    EXPECT_TRUE(popUp->TextOk()->GetColor() == first);
}

TEST_F(PopUpGDPRTest, DecliningStoresTheAnswerClosesThePopUpAndRecomputesTheVerdict) {
    PopUpGDPR* popUp = Show(true);
    ASSERT_NE(popUp, nullptr);
    Press(Child(popUp, "Panel/AcceptGroup/NoThanksButton"));
    // Declining is stored as an explicit false, not as a missing answer; that is why
    // HasAnsweredGDPR is true below while HasGivenConsent is false.
    EXPECT_EQ(GDPRAnswers::Agreed("policy_test_3"), false);
    EXPECT_EQ(Events(PopUpGDPR::EVENT_NO_THANKS_PRESSED).size(), 1u);
    // The verdict is recomputed when the pop-up closes, so the manager is read only after it has
    // gone.
    ASSERT_TRUE(driver.RunUntil([] { return OpenPopUp() == nullptr; }, 600));
    EXPECT_TRUE(m_manager->HasAnsweredGDPR());
    EXPECT_FALSE(m_manager->HasGivenConsent());
    EXPECT_FALSE(m_manager->CanTrack());
    EXPECT_TRUE(m_manager->WasConsentAsked());
    EXPECT_EQ(CloseType(), "No Thanks");
}

// A link address as the consent data may hold it, and whether pressing it may leave the
// application.
struct LinkCase {
    const char* name;
    const char* link;
    bool opened;
};

class PopUpLinkTest : public PopUpGDPRTest, public ::testing::WithParamInterface<LinkCase> {};

// Opening and reporting are separate: a refused address opens nothing, but the press still gives
// one event.
TEST_P(PopUpLinkTest, OnlyHttpsLinksOpenAndEveryPressIsReported) {
    const LinkCase& c = GetParam();
    // ThreeLinks hands out constant data, so a copy is changed. It must be in the delegate before
    // Show, as the layout is made from it there.
    auto data = std::make_shared<GDPRData>(*ThreeLinks());
    data->bodyLinks = {{"GDPR.Body1", "GDPR.Link1", c.link}};
    m_delegate.data = data;
    PopUpGDPR* popUp = Show(true);
    ASSERT_NE(popUp, nullptr);
    // The only paragraph uses the template's body, so the one element listed is the link itself.
    // The check also guards the access to index 0.
    ASSERT_EQ(popUp->TextElements().size(), 1u);
    Press(popUp->TextElements()[0]->GetGameObject());
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs().size(), c.opened ? 1u : 0u);
    EXPECT_EQ(Events(PopUpGDPR::EVENT_LINK_PRESSED).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, PopUpLinkTest,
                         ::testing::Values(LinkCase{"Https", "https://www.blarevox.com/privacy", true},
                                           LinkCase{"UpperCaseScheme", "HTTPS://www.blarevox.com/privacy", true},
                                           LinkCase{"PlainHttp", "http://www.blarevox.com/privacy", false},
                                           LinkCase{"Script", "javascript:alert(1)", false},
                                           LinkCase{"Mail", "mailto:someone@blarevox.com", false},
                                           LinkCase{"SchemeOnly", "https://", false},
                                           LinkCase{"Empty", "", false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ConsentTest

namespace ConsentTest {
namespace {

// Both languages hold the same keys (the packaged localisation test); here:
// every key of the packaged consent data and of the template has a text.
TEST_F(PopUpGDPRTest, EveryKeyOfThePackagedDataAndTemplateHasAText) {
    // Reads the packaged data directly and not the fixture's ThreeLinks, so a key added to the
    // asset without a translation fails here.
    const auto data = GDPRData::Load("Configs/GDPRData");
    ASSERT_NE(data, nullptr);
    // The last three keys are captions of the template and do not occur in the consent data, so
    // they are listed by hand. A new caption key in the template has to be added here to be
    // covered.
    std::vector<std::string> keys = {data->titleKey, data->footerKey, data->revokeConsentAndroidKey,
                                     data->revokeConsentIosKey, data->acceptButton, "GDPR.Tick", "GDPR.NoThanks",
                                     "GDPR.Close"};
    for (const auto& link : data->bodyLinks) {
        // An empty body key is allowed and means a link without its own paragraph, so it is not
        // looked up. A link key has no such exception.
        if (!link.bodyKey.empty()) keys.push_back(link.bodyKey);
        keys.push_back(link.linkKey);
    }
    // The lookup gives this marker for an unknown key, so comparing with it finds a missing text.
    // The failing key is printed, and the loop goes on to report the others too.
    for (const std::string& key : keys) EXPECT_NE(L(key.c_str()), "-KEY NOT FOUND-") << key;
}

}  // namespace
}  // namespace ConsentTest
