// Input gating through the facade: this-frame answers seen by late-frame
// readers of any execution order and gone once the frame has ended, the
// input reset when an advertisement closes with ad gating off, and the back
// key raised once per press with and without the input controller, through
// the start-up sequence on a real key-value store.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/events/ad_events.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/input/core_input_interface.h"
#include "core/input/sv_input.h"
#include "core/input/sv_input_controller.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene_manager.h"
#include "tests/support/boot_scene.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Events::CoreEvents;
using SVCore::Input::CoreInputInterface;
using SVCore::Input::SVInput;
using SVCore::Input::SVInputController;
using SVCore::Kestrun;

// Reads the gated answers of one button in its frame and late-frame callbacks.
// The engine reads the execution order when the component is added, so the
// order is taken from s_nextOrder at construction.
class ButtonReader : public Engine::Component {
public:
    static inline int s_nextOrder = 0;
    const int order = s_nextOrder;
    int button = 0;
    int ExecutionOrder() const override { return order; }

    int downsInUpdate = 0;
    int downsInLateUpdate = 0;
    int upsInLateUpdate = 0;

protected:
    void Update() override { downsInUpdate += SVInput::GetMouseButtonDown(button) ? 1 : 0; }
    void LateUpdate() override {
        downsInLateUpdate += SVInput::GetMouseButtonDown(button) ? 1 : 0;
        upsInLateUpdate += SVInput::GetMouseButtonUp(button) ? 1 : 0;
    }
};

class InputControllerTest : public TestSupport::ServiceTest {
protected:
    // A controller configured like the first scene's interface, registered with the facade.
    SVInputController* StartController(int fingers, bool stopInputDuringAds) {
        auto* config = Engine::GameObject::Create("CoreInputInterface")->AddComponent<CoreInputInterface>();
        config->SetMaxFingerCount(fingers);
        config->SetStopInputDuringAds(stopInputDuringAds);
        auto* controller = Engine::GameObject::Create("SVInputController")->AddComponent<SVInputController>();
        controller->Initialise(config);
        Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {}, {}, controller);
        return controller;
    }

    static void Press(int button) {
        if (button == 0) Engine::Input::PointerDown(Engine::Vector2(10.0f));
        else Engine::Input::FingerDown(button, Engine::Vector2(10.0f));
    }
    static void Release(int button) {
        if (button == 0) Engine::Input::PointerUp(Engine::Vector2(10.0f));
        else Engine::Input::FingerUp(button, Engine::Vector2(10.0f));
    }
};

TEST_F(InputControllerTest, ATapIsSeenInTheLateFrameWhateverTheReadersOrder) {
    struct Case {
        int order;
        int button;
    };
    const Case cases[] = {{-10000, 0}, {0, 0}, {10000, 0}, {0, 1}, {SVInputController::EXECUTION_ORDER + 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order) + ", button " + std::to_string(c.button));
        StartController(2, true);
        ButtonReader::s_nextOrder = c.order;
        auto* reader = Engine::GameObject::Create("Reader")->AddComponent<ButtonReader>();
        ButtonReader::s_nextOrder = 0;
        ASSERT_EQ(reader->order, c.order);
        reader->button = c.button;
        driver.Step();

        Press(c.button);
        driver.Step();
        EXPECT_EQ(reader->downsInLateUpdate, 1);
        // Once the frame has ended the press is no longer this frame's.
        EXPECT_FALSE(SVInput::GetMouseButtonDown(c.button));
        EXPECT_TRUE(SVInput::GetMouseButton(c.button));
        driver.Step(2);  // held: no new press
        EXPECT_EQ(reader->downsInLateUpdate, 1);

        Release(c.button);
        driver.Step();
        EXPECT_EQ(reader->upsInLateUpdate, 1);
        EXPECT_FALSE(SVInput::GetMouseButtonUp(c.button));
        driver.Step();
        EXPECT_EQ(reader->upsInLateUpdate, 1);
        // A reader after the controller sees the press in its frame callback too.
        if (c.order > SVInputController::EXECUTION_ORDER) {
            EXPECT_EQ(reader->downsInUpdate, 1);
        }
        Restart();
    }
}

TEST_F(InputControllerTest, ThisFrameAnswersEndWithAnInactiveController) {
    SVInputController* controller = StartController(1, true);
    auto* reader = Engine::GameObject::Create("Reader")->AddComponent<ButtonReader>();
    Press(0);
    driver.Step();
    EXPECT_EQ(reader->downsInLateUpdate, 1);
    // Inactive and active again: its end-of-frame clearing runs again.
    controller->GetGameObject()->SetActive(false);
    controller->GetGameObject()->SetActive(true);
    Release(0);
    driver.Step();
    EXPECT_EQ(reader->upsInLateUpdate, 1);
    EXPECT_FALSE(SVInput::GetMouseButtonUp(0));
}

TEST_F(InputControllerTest, WithAdGatingOffAnAdClosingStillResetsTheInput) {
    StartController(1, false);
    Press(0);
    driver.Step();
    ASSERT_TRUE(SVInput::GetMouseButton(0));

    SVAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_TRUE(SVInput::GetMouseButton(0)) << "ads do not withhold input";
    driver.Step();
    EXPECT_TRUE(SVInput::GetMouseButton(0));

    SVAds::AdEvents::SendAdShownEvent("level_end");
    EXPECT_FALSE(Engine::Input::GetMouseButton(0)) << "the engine's input was reset";
    driver.Step();
    EXPECT_FALSE(SVInput::GetMouseButton(0)) << "the touch held when the ad took over does not carry on";
    driver.Step();
    EXPECT_FALSE(SVInput::GetMouseButton(0));

    // A new touch counts again.
    Press(0);
    driver.Step();
    EXPECT_TRUE(SVInput::GetMouseButton(0));
}

class BackKeyTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::RegisterCoreComponentTypes();
        CoreEvents::SystemBackPressed.Subscribe([this] { ++backs; });
    }
    // Presses the back key `presses` times, one frame each, and a quiet frame after.
    int BacksFor(int presses) {
        backs = 0;
        for (int i = 0; i < presses; ++i) {
            Engine::Input::PressBack();
            driver.Step();
        }
        driver.Step(2);
        return backs;
    }
    int backs = 0;
};

TEST_F(BackKeyTest, EveryPressIsRaisedOnceWithOrWithoutTheController) {
    // Start-up without an input interface: no gate, the key still reaches the pop-ups.
    Engine::SceneManager::LoadSceneFromJson("Boot", TestSupport::BootScene());
    ASSERT_NE(SVCore::Bootstrap::Instance(), nullptr);
    ASSERT_EQ(Engine::GameObject::Find("SVInputController"), nullptr);
    EXPECT_EQ(BacksFor(1), 1);
    EXPECT_EQ(BacksFor(3), 3);
    CoreEvents::SystemBackPressed.Reset();
    Restart();

    // With the gate: still once per press.
    CoreEvents::SystemBackPressed.Subscribe([this] { ++backs; });
    const nlohmann::json gate = {{"type", "SVCore.Input.CoreInputInterface"}, {"id", 14}};
    Engine::SceneManager::LoadSceneFromJson(
        "Boot", TestSupport::BootScene({{"inputInterface", {{"ref", 14}}}}, nlohmann::json::array({gate})));
    ASSERT_NE(Engine::GameObject::Find("SVInputController"), nullptr);
    EXPECT_EQ(BacksFor(1), 1);
    EXPECT_EQ(BacksFor(2), 2);
}

TEST_F(BackKeyTest, TheControllerAloneRaisesEachPressOnce) {
    auto* controller = Engine::GameObject::Create("SVInputController")->AddComponent<SVInputController>();
    controller->Initialise(nullptr);
    EXPECT_EQ(BacksFor(1), 1);
    EXPECT_EQ(BacksFor(2), 2);
}

}  // namespace
