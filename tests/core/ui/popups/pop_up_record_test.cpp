// A pop-up's "player_popup" record: opened once, closed when the close
// begins, with the close type the pop-up or its close button recorded.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/popups/pop_up_base.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ui/canvas.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace PopUpRecords {

// Drives the base pop-up's record handling through an empty subclass: Template puts it in a
// prefab, Show opens it and asks for its record, and the tests close it and read what the
// recording doubles caught. As nothing is overridden, what is tested is PopUpBase's own behaviour.
// The class sits in a named namespace because the record is expected to carry
// "PopUpRecords.RatePopUp", so moving or renaming it changes that text.
class RatePopUp : public SVUserInterface::PopUpBase {};

}  // namespace PopUpRecords

namespace {

using PopUpRecords::RatePopUp;
using SVCore::Kestrun;
using SVCore::Utils::JsonValue;
using SVUserInterface::PopUpBase;

// Without an outro the prefab has nothing to animate and a close finishes at once. With one, the
// close waits for the 0.25 second "Outro" state, two frames of the 0.125 seconds set in SetUp,
// which gives a test time to act in between.
std::shared_ptr<const Engine::Prefab> Template(bool withOutro) {
    return Engine::Prefab::FromBuilder("RatePopUp", [withOutro](Engine::GameObject& root) {
        root.AddComponent<RatePopUp>();
        if (!withOutro) return;
        auto* animator = root.AddComponent<Engine::Animator>();
        animator->SetController(Engine::AnimatorController::FromJson(nlohmann::json::parse(
            R"({"layers": [{"defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "loop": true},
                                                               {"name": "Outro", "length": 0.25}]}]})")));
        root.AddComponent<SVUserInterface::UIAnimator>()->AddState("Outro");
    });
}

class PopUpRecordTest : public TestSupport::ServiceTest {
protected:
    // Analytics is left out here on purpose of the tests: they either call UseRecords or install
    // the router alone.
    void SetUp() override {
        ServiceTest::SetUp();
        driver.SetFrameSeconds(0.125f);
        Engine::GameObject* canvasObject = Engine::GameObject::Create("CoreCanvas");
        auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
        auto* coreUIInterface = canvasObject->AddComponent<SVCore::UI::CoreUIInterface>();
        coreUIInterface->SetCanvas(canvas);
        m_coreUI.Initialise(coreUIInterface);
        Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {}, &m_coreUI);
    }
    void UseRecords() { Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_records); }
    RatePopUp* Show(bool withOutro = false) {
        auto* popup = PopUpBase::ShowPopup<RatePopUp>(Template(withOutro), [this] { m_order.push_back("closed"); });
        // Called straight after showing, so tests can look at the record without stepping a frame
        // first. It also runs when no record manager is installed.
        if (popup) popup->CreateSchema();
        return popup;
    }
    // "(none)" means the record has no such field, which keeps a missing close type apart from an
    // empty one. A wrong index throws through at().
    std::string SentCloseType(std::size_t index) const {
        const JsonValue* type = m_records.sent.at(index).data.Find("app_action_context");
        return type ? type->AsString() : "(none)";
    }

    SVCore::UI::CoreUI m_coreUI;
    TestSupport::RecordingAnalytics m_router;
    TestSupport::RecordingAnalyticsManager m_records;
    // Filled by the callback given to ShowPopup, so it stays empty until the pop-up has finished
    // closing, not merely begun.
    std::vector<std::string> m_order;
};

TEST_F(PopUpRecordTest, OneRecordPerPopUpNamedAfterItsClass) {
    UseRecords();
    RatePopUp* popup = Show();
    ASSERT_NE(popup, nullptr);
    popup->CreateSchema();  // a second call keeps the first record
    // The keyed map holds records still open and the sent list those finished; a close moves a
    // record from one to the other.
    ASSERT_EQ(m_records.keyed.size(), 1u);
    EXPECT_EQ(m_records.keyed.begin()->first, 0);
    auto record = popup->GetSchema();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, m_records.keyed.at(0));
    using PopUpType = SVAnalytics::AnalyticParameterTypes::AppActionType;
    EXPECT_EQ((record->GetDictValue<PopUpType, std::string>()), "PopUpRecords.RatePopUp");
    EXPECT_TRUE(m_records.sent.empty());
}

TEST_F(PopUpRecordTest, TheCloseTypeComesFromThePopUpOrTheCloseButton) {
    UseRecords();
    struct Case {
        const char* what;
        std::function<void(RatePopUp&)> close;
        const char* closeType;
    };
    const std::vector<Case> cases = {
        {"close button", [](RatePopUp& p) { p.OnClosedPopUpPressed(); }, "Close"},
        {"own type kept", [](RatePopUp& p) {
             // Set on the open record before the press, so the button finds a close type already
             // there and must not replace it with "Close".
             p.GetSchema()->SetCloseType("Purchase");
             p.OnClosedPopUpPressed();
         },
         "Purchase"},
        {"closed by code", [](RatePopUp& p) { p.Close(); }, "(none)"},
        {"back button", [](RatePopUp&) { SVCore::Events::CoreEvents::SendSystemBackPressedEvent(); }, "(none)"},
    };
    // The cases share one recorder, so after case i exactly i + 1 records must have been sent: a
    // close that sends none or two fails at its own case.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        RatePopUp* popup = Show();
        ASSERT_NE(popup, nullptr);
        cases[i].close(*popup);
        ASSERT_EQ(m_records.sent.size(), i + 1) << cases[i].what;
        EXPECT_EQ(m_records.sent[i].eventName, "player_popup");
        EXPECT_EQ(SentCloseType(i), cases[i].closeType) << cases[i].what;
        driver.Step();
    }
    EXPECT_TRUE(m_records.keyed.empty());
}

TEST_F(PopUpRecordTest, TheRecordIsSentWhenTheCloseBeginsAndNotReopened) {
    UseRecords();
    RatePopUp* popup = Show(/*withOutro=*/true);
    ASSERT_NE(popup, nullptr);
    driver.Step();
    popup->OnClosedPopUpPressed();
    EXPECT_EQ(m_records.sent.size(), 1u);  // sent at once, the outro still playing
    EXPECT_TRUE(m_order.empty());
    // Asked again while the outro plays: no record is opened under the old key.
    EXPECT_EQ(popup->GetSchema(), nullptr);
    // A second press during the outro must neither send another record nor start the close afresh.
    popup->OnClosedPopUpPressed();
    EXPECT_TRUE(m_records.keyed.empty());
    ASSERT_TRUE(driver.RunUntil([&] { return !m_order.empty(); }, 10));
    EXPECT_EQ(m_records.sent.size(), 1u);
}

TEST_F(PopUpRecordTest, WithoutTheRecordManagerPopUpsCloseAsUsual) {
    Kestrun::InitialiseAnalyticsKestrun(&m_router);  // a router but no record manager
    RatePopUp* popup = Show();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetSchema(), nullptr);
    popup->OnClosedPopUpPressed();
    // There is no outro, so the callback has already run when the press returns and no frame is
    // stepped.
    EXPECT_EQ(m_order, std::vector<std::string>{"closed"});
}

}  // namespace
