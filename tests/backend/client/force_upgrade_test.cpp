/*
 * Tests the pop-up that asks for an upgrade, from finding its template on the server interface to
 * opening the store link. Showing it needs an interface whose template contains the pop-up
 * component; it is then placed under the canvas and reported to analytics if a module is
 * installed. Later tests load the template from a scene's asset path and from the packaged prefab.
 * Analytics, localisation and the link lookup are installed globally, so a test sets them up
 * before the step that uses them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/client/backend_component_types.h"
#include "backend/client/popup_force_upgrade.h"
#include "backend/client/server_interface.h"
#include "core/core_component_types.h"
#include "core/device/application.h"
#include "core/facade/kestrun.h"
#include "core/facade/module_interfaces.h"
#include "core/localisation/text_manager.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "platform/net/link_opener.h"
#include "tests/support/core_canvas.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVServer::ServerInterface;
using SVServer::UI::PopupForceUpgrade;

using TestSupport::RecordingAnalytics;

class ForceUpgradeTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The version is set here because the analytics report reads the running version, and the
        // tests compare against this text.
        SVCore::Application::SetApplicationVersion("2.4.0.3100");
        m_canvas.emplace();
    }

    // The server interface on a scene object, with a pop-up template built by code.
    ServerInterface* MakeInterface(bool templateHasPopUp = true) {
        auto* iface = Engine::GameObject::Create("Server")->AddComponent<ServerInterface>();
        // The flag is captured by value, so the builder does not depend on a parameter that is
        // gone once this method has returned.
        iface->SetForceUpgradePopUp(Engine::Prefab::FromBuilder("PopupForceUpgrade", [templateHasPopUp](Engine::GameObject& root) {
            if (templateHasPopUp) root.AddComponent<PopupForceUpgrade>();
        }));
        return iface;
    }

    RecordingAnalytics m_analytics;
    // Optional so that the canvas is created in SetUp, after the base fixture is ready, and not
    // when the fixture is constructed.
    std::optional<TestSupport::CoreCanvas> m_canvas;
};

TEST_F(ForceUpgradeTest, ShowingThePopUpReportsTheRunningVersion) {
    SVCore::Kestrun::InitialiseAnalyticsKestrun(&m_analytics);
    PopupForceUpgrade* popUp = PopupForceUpgrade::ShowForceUpgrade(MakeInterface());
    ASSERT_NE(popUp, nullptr);
    // The pop-up must hang under the canvas, not at the scene root.
    EXPECT_EQ(popUp->GetTransform()->Parent(), m_canvas->Canvas()->GetTransform());
    EXPECT_EQ(SVUserInterface::PopUpBase::NumPopupsActive(), 1);

    ASSERT_EQ(m_analytics.events.size(), 1u);
    EXPECT_EQ(m_analytics.events[0].name, "forced_upgrade_popup");
    ASSERT_EQ(m_analytics.events[0].params.size(), 1u);
    EXPECT_EQ(m_analytics.events[0].params[0].name, "game_edition_version");
    // The version is sent as a text with all four parts.
    EXPECT_EQ(m_analytics.events[0].params[0].value, SVCore::Utils::JsonValue("2.4.0.3100"));
}

TEST_F(ForceUpgradeTest, NothingIsShownWithoutInterfaceTemplateOrPopUp) {
    SVCore::Kestrun::InitialiseAnalyticsKestrun(&m_analytics);
    EXPECT_EQ(PopupForceUpgrade::ShowForceUpgrade(nullptr), nullptr);

    // This interface exists but was never given a template, unlike the null interface above.
    auto* bare = Engine::GameObject::Create("Bare")->AddComponent<ServerInterface>();
    EXPECT_EQ(PopupForceUpgrade::ShowForceUpgrade(bare), nullptr);

    EXPECT_EQ(PopupForceUpgrade::ShowForceUpgrade(MakeInterface(/*templateHasPopUp=*/false)), nullptr);
    // The analytics module is installed, so the empty list proves that a failed attempt is not
    // reported.
    EXPECT_TRUE(m_analytics.events.empty());
}

TEST_F(ForceUpgradeTest, ShowsWithoutAnAnalyticsModule) {
    // No analytics module is installed in this test; the report is then skipped and the pop-up
    // still appears.
    EXPECT_NE(PopupForceUpgrade::ShowForceUpgrade(MakeInterface()), nullptr);
}

TEST_F(ForceUpgradeTest, UpgradeButtonOpensTheStoreLinkKnownAtThePress) {
    PopupForceUpgrade* popUp = PopupForceUpgrade::ShowForceUpgrade(MakeInterface());
    ASSERT_NE(popUp, nullptr);

    // Before the settings document has arrived: no lookup, then a lookup answering none.
    popUp->OnUpgradePressed();
    std::optional<std::string> link;
    // The lookup belongs to the class, not to this pop-up, and captures the variable by reference.
    // Assigning to it below changes the answer without setting the lookup again.
    PopupForceUpgrade::SetStoreLinkLookup([&link] { return link; });
    popUp->OnUpgradePressed();
    EXPECT_TRUE(Platform::LinkOpener::OpenedURLs().empty());

    // The link is read at the moment of the press.
    link = "https://play.example.com/store/apps/details?id=com.blarevox.heist";
    popUp->OnUpgradePressed();
    // A link with a script scheme is not opened: after this press the list still holds only the
    // store link.
    link = "javascript:alert(1)";
    popUp->OnUpgradePressed();
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(),
              (std::vector<std::string>{"https://play.example.com/store/apps/details?id=com.blarevox.heist"}));
}

TEST_F(ForceUpgradeTest, SceneInterfaceTakesThePopUpPrefabByPath) {
    // Types must be registered before loading, because the scene and the prefab name their
    // components by text.
    SVServer::RegisterBackendComponentTypes();
    SVCore::Kestrun::InitialiseAnalyticsKestrun(&m_analytics);
    const std::string root = Dir().File("assets");
    std::filesystem::create_directories(root + "/Prefabs/Popups");
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before it is loaded.
    std::ofstream(root + "/Prefabs/Popups/PopupForceUpgrade.json")
        << R"({"name": "PopupForceUpgrade", "components": [{"type": "SVServer.UI.PopupForceUpgrade"}]})";
    // The prefab path in the scene is relative to this root and has no file extension, so the root
    // must be set before the scene is loaded.
    Engine::Resources::SetRoot(root);

    // One prefab field is given a path and the other an explicit null, which must load as no
    // prefab instead of failing the scene.
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Server"},
           {"components",
            {{{"type", "SVServer.ServerInterface"},
              {"fields", {{"forceUpgradePopUp", "Prefabs/Popups/PopupForceUpgrade"}, {"forceABSystemPrefab", nullptr}}}}}}}}}};
    ASSERT_TRUE(Engine::SceneManager::LoadSceneFromJson("Boot", scene).IsValid());
    Engine::GameObject* server = Engine::GameObject::Find("Server");
    ASSERT_NE(server, nullptr);
    auto* iface = server->GetComponent<ServerInterface>();
    ASSERT_NE(iface, nullptr);
    EXPECT_NE(iface->GetForceUpgradePopUp(), nullptr);
    EXPECT_EQ(iface->GetForceABSystemPrefab(), nullptr);

    PopupForceUpgrade* popUp = PopupForceUpgrade::ShowForceUpgrade(iface);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->Name(), "PopupForceUpgrade");
    EXPECT_EQ(m_analytics.events.size(), 1u);
}

// The packaged template: the texts of the packaged localisation and an
// upgrade button that leads to the store.
TEST_F(ForceUpgradeTest, PackagedTemplateShowsLocalisedTextsAndItsButtonOpensTheStore) {
    SVServer::RegisterBackendComponentTypes();
    SVCore::RegisterCoreComponentTypes();
    // This object is local while localisation is installed globally, so the test uninstalls it at
    // its end.
    SVLocalisation::Localisation::TextManager text;
    text.Initialise();
    SVCore::Kestrun::InitialiseLocalisationKestrun(&text);
    auto* iface = Engine::GameObject::Create("Server")->AddComponent<ServerInterface>();
    iface->SetForceUpgradePopUp(Engine::Resources::LoadPrefab("Prefabs/Popups/PopUpForceUpgrade"));
    PopupForceUpgrade* popUp = PopupForceUpgrade::ShowForceUpgrade(iface);
    ASSERT_NE(popUp, nullptr);
    // Gives "?" when the path or its text component is missing, so a changed template shows up as
    // a failed comparison and not as a crash.
    const auto textAt = [popUp](const char* path) {
        Engine::Transform* t = popUp->GetTransform()->Find(path);
        auto* label = t ? t->GetGameObject()->GetComponent<Engine::Text>() : nullptr;
        return label ? label->GetText() : std::string("?");
    };
    // Comparing with the text manager's own result checks that the label shows the localised text
    // of that key, whatever its wording.
    EXPECT_EQ(textAt("Panel/Title"), text.Get("ForceUpgrade.Title"));
    EXPECT_EQ(textAt("Panel/Body"), text.Get("ForceUpgrade.Message"));
    EXPECT_EQ(textAt("Panel/UpgradeButton/Label"), "Update");

    PopupForceUpgrade::SetStoreLinkLookup([] { return std::optional<std::string>("https://play.example.com/store/apps/details?id=heist"); });
    Engine::Transform* button = popUp->GetTransform()->Find("Panel/UpgradeButton");
    ASSERT_NE(button, nullptr);
    // Pressing the actual button, instead of calling the handler, also checks that the packaged
    // template connects the two.
    EXPECT_TRUE(button->GetGameObject()->GetComponent<Engine::Button>()->Press());
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(),
              (std::vector<std::string>{"https://play.example.com/store/apps/details?id=heist"}));
    // Opening the store does not close the pop-up, so the player still faces it on return.
    EXPECT_EQ(SVUserInterface::PopUpBase::NumPopupsActive(), 1) << "the pop-up stays";
    SVCore::Kestrun::InitialiseLocalisationKestrun(nullptr);
}

}  // namespace
