// The force-upgrade pop-up's upgrade button opens the store link of the
// settings document that is current at the press.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/client/popup_force_upgrade.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "platform/net/link_opener.h"
#include "settings/document/force_upgrade_store_link.h"
#include "settings/settings_sections.h"
#include "tests/support/service_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVServer::UI::PopupForceUpgrade;

// Only the Android link varies; the iOS link is always set, so a nullopt answer also shows that it
// is not used as a fallback.
std::shared_ptr<const GameSettings> WithStoreLink(std::optional<std::string> link) {
    auto doc = std::make_shared<GameSettings>();
    doc->links = std::make_shared<Links>();
    doc->links->appstoreAndroidURL = std::move(link);
    doc->links->appstoreIOSURL = "https://apps.example.com/heist";
    return doc;
}

class ForceUpgradeStoreLinkTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The button is pressed by calling OnUpgradePressed on this component, so the tests need
        // no canvas or prefab.
        m_popUp = Engine::GameObject::Create("PopupForceUpgrade")->AddComponent<PopupForceUpgrade>();
    }
    PopupForceUpgrade* m_popUp = nullptr;
};

TEST_F(ForceUpgradeStoreLinkTest, StoreLinkOfADocument) {
    // A plain GameSettings has no links section, which must answer like a link that is absent or
    // empty.
    EXPECT_EQ(ForceUpgradeStoreLink::GetStoreLink(GameSettings()), std::nullopt);
    EXPECT_EQ(ForceUpgradeStoreLink::GetStoreLink(*WithStoreLink(std::nullopt)), std::nullopt);
    EXPECT_EQ(ForceUpgradeStoreLink::GetStoreLink(*WithStoreLink("")), std::nullopt);
    EXPECT_EQ(ForceUpgradeStoreLink::GetStoreLink(*WithStoreLink("https://play.example.com/heist")),
              "https://play.example.com/heist");
}

TEST_F(ForceUpgradeStoreLinkTest, PressOpensTheLinkOfTheCurrentDocument) {
    std::shared_ptr<const GameSettings> current;
    // The source captures current by reference, so each assignment below changes what the next
    // press finds without a new Install.
    ForceUpgradeStoreLink::Install([&current] { return current; });

    m_popUp->OnUpgradePressed();                     // no document yet
    current = std::make_shared<GameSettings>();      // a document without links
    m_popUp->OnUpgradePressed();
    current = WithStoreLink("https://play.example.com/first");
    m_popUp->OnUpgradePressed();
    current = WithStoreLink("https://play.example.com/second");  // replaced whole
    m_popUp->OnUpgradePressed();
    current = WithStoreLink("market://details?id=com.blarevox.heist");  // the store's own scheme
    m_popUp->OnUpgradePressed();
    current = WithStoreLink("intent://evil");  // outside input: the opener refuses it, and it is logged
    // The capture starts just before this press, so the warning found can only be the one logged
    // for the intent link.
    Engine::LogCapture log;
    m_popUp->OnUpgradePressed();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Force upgrade: link refused (scheme \"intent\""));

    // Six presses leave three opened links, in press order: the two without a link and the refused
    // one add nothing.
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(),
              (std::vector<std::string>{"https://play.example.com/first", "https://play.example.com/second",
                                        "market://details?id=com.blarevox.heist"}));
}

TEST_F(ForceUpgradeStoreLinkTest, AnEmptySourceRemovesTheLookup) {
    const auto doc = WithStoreLink("https://play.example.com/heist");
    // The lambda holds a document with a usable link, so an empty list of opened links has to come
    // from the second Install dropping the source.
    ForceUpgradeStoreLink::Install([doc] { return doc; });
    ForceUpgradeStoreLink::Install(nullptr);
    m_popUp->OnUpgradePressed();
    EXPECT_TRUE(Platform::LinkOpener::OpenedURLs().empty());
}

}  // namespace
