// The settings pop-up's privacy-policy and publisher buttons open the links
// of the settings document that is current at the press.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/popups/pop_up_settings.h"
#include "core/ui/widgets/publish_button.h"
#include "core/ui/widgets/settings_links.h"
#include "engine/game_object.h"
#include "platform/net/link_opener.h"
#include "settings/document/settings_pop_up_links.h"
#include "settings/settings_sections.h"
#include "tests/support/service_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVCore::UI::PopUpSettings;
using SVCore::UI::PublishButton;
using SVCore::UI::SettingsLinks;

// Writes straight through doc->gdpr because a new GameSettings already has that section, while the
// links section starts out null and has to be made first. Passing nullopt therefore gives a
// document whose section exists but whose link is unset, which is a different case from a missing
// section.
std::shared_ptr<const GameSettings> WithLinks(std::optional<std::string> privacy, std::optional<std::string> publishing) {
    auto doc = std::make_shared<GameSettings>();
    doc->gdpr->privacyPolicyLink = std::move(privacy);
    doc->links = std::make_shared<Links>();
    doc->links->publishingLink = std::move(publishing);
    return doc;
}

// Puts both components on one game object and keeps plain pointers to them, which the fixture
// never deletes. The presses reach the opener through whatever source the test has installed, so
// no test passes a link to a component directly.
class SettingsPopUpLinksTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Engine::GameObject* go = Engine::GameObject::Create("PopUpSettings");
        m_popUp = go->AddComponent<PopUpSettings>();
        m_publish = go->AddComponent<PublishButton>();
    }
    PopUpSettings* m_popUp = nullptr;
    PublishButton* m_publish = nullptr;
};

TEST_F(SettingsPopUpLinksTest, LinksOfADocument) {
    GameSettings bare;
    // With the consent section removed and no links section in a new document, both getters meet a
    // null section and have to answer nullopt rather than read through it.
    bare.gdpr.reset();
    EXPECT_EQ(SettingsPopUpLinks::GetPrivacyPolicyLink(bare), std::nullopt);
    EXPECT_EQ(SettingsPopUpLinks::GetPublishingLink(bare), std::nullopt);
    const auto doc = WithLinks("https://example.com/privacy", "https://example.com/games");
    EXPECT_EQ(SettingsPopUpLinks::GetPrivacyPolicyLink(*doc), "https://example.com/privacy");
    EXPECT_EQ(SettingsPopUpLinks::GetPublishingLink(*doc), "https://example.com/games");
}

TEST_F(SettingsPopUpLinksTest, PressesOpenTheLinksOfTheCurrentDocument) {
    std::shared_ptr<const GameSettings> current;
    // The source is installed once and captures the variable by reference, so each assignment to
    // current below is seen by the next press without another Install.
    SettingsPopUpLinks::Install([&current] { return current; });
    const auto press = [this] {
        m_popUp->OnPrivacyPolicyPressed();
        m_publish->OnPublishPressed();
    };

    press();                                     // no document yet
    current = std::make_shared<GameSettings>();  // a new document: a consent section without a link, no links section
    press();
    current = WithLinks("https://example.com/privacy", "https://example.com/games");
    press();
    current = WithLinks("https://example.com/privacy-2", std::nullopt);  // replaced whole
    press();
    current = WithLinks("javascript:alert(1)", "intent://evil");  // outside input: the opener refuses it
    press();

    // The first two presses and the last add nothing. The third adds two addresses, privacy first
    // because press calls the pop-up before the button. The fourth adds only privacy-2: its
    // missing publishing link must not fall back to the earlier one.
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(),
              (std::vector<std::string>{"https://example.com/privacy", "https://example.com/games",
                                        "https://example.com/privacy-2"}));
}

TEST_F(SettingsPopUpLinksTest, AnEmptySourceRemovesTheLinks) {
    const auto doc = WithLinks("https://example.com/privacy", "https://example.com/games");
    SettingsPopUpLinks::Install([doc] { return doc; });
    // Checked while the source is still installed, so that the nullopt after Install(nullptr)
    // proves a removal and not a link that was never there.
    EXPECT_EQ(SettingsLinks::Current().publishingLink, "https://example.com/games");
    SettingsPopUpLinks::Install(nullptr);
    EXPECT_EQ(SettingsLinks::Current().publishingLink, std::nullopt);
    EXPECT_EQ(m_publish->GetURL(), std::nullopt);
    m_popUp->OnPrivacyPolicyPressed();
    EXPECT_TRUE(Platform::LinkOpener::OpenedURLs().empty());
}

}  // namespace
