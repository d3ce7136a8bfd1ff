/*
 * Drives pop-ups, state animations, stacked screens and touch input on a canvas, with the core
 * facade set up by the fixture. The tests build templates in code, show or play something and then
 * step frames of 0.125 s, since destruction, animation and back presses take effect as frames run.
 * The count of open pop-ups is static state in PopUpBase, and the events that report it are
 * gathered in one list by the fixture. The input tests follow a held touch through the controller
 * to the static SVInput answers while ads and pop-ups withhold it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/events/ad_events.h"
#include "core/events/core_events.h"
#include "core/events/ui_events.h"
#include "core/facade/kestrun.h"
#include "core/input/core_input_interface.h"
#include "core/input/sv_input.h"
#include "core/input/sv_input_controller.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/popups/pop_up_base.h"
#include "core/ui/screens/screen_manager.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "tests/support/service_fixture.h"

using namespace SVUserInterface;
using SVCore::Kestrun;
using SVCore::Events::CoreEvents;
using SVCore::Events::UIEvents;

namespace {

// Keeps the base behaviour, which lets the back button close it when it is the one pop-up open.
class PlainPopUp : public PopUpBase {};
// Refuses the back button, so a press must leave it open even when no other pop-up is showing.
class StubbornPopUp : public PopUpBase {
public:
    bool AllowHardBackButtonPress() const override { return false; }
};
// Exists for the input test: it is a PlainPopUp by inheritance but has a type name of its own, and
// the list of input-stopping pop-ups goes by that name.
class DerivedPopUp : public PlainPopUp {};

class TitleScreen : public Screen {};

// One controller serves both the pop-up and the animator tests. At 0.125 s a frame, Outro lasts
// two frames and Slide eight, and Zero has no length at all. Slide moves y from 0 to 1 and leaves
// x at 0.
std::shared_ptr<const Engine::AnimatorController> OutroController() {
    return Engine::AnimatorController::FromJson(nlohmann::json::parse(R"({"layers": [{"defaultState": "Idle",
        "states": [{"name": "Idle", "length": 1, "loop": true},
                   {"name": "Outro", "length": 0.25},
                   {"name": "Slide", "length": 1, "position": [{"time": 0, "value": [0, 0, 0]},
                                                            {"time": 1, "value": [0, 1, 0]}]},
                   {"name": "Zero", "length": 0}]}]})"));
}

// T must be the class later asked of ShowPopup(), unless the test wants the mismatch. With an
// outro, the root also carries an Animator and a UIAnimator on which "Outro" is registered, and
// that is what delays the close callback.
template <class T>
std::shared_ptr<const Engine::Prefab> PopUpTemplate(bool withOutro) {
    return Engine::Prefab::FromBuilder("PopUp", [withOutro](Engine::GameObject& root) {
        root.AddComponent<T>();
        if (withOutro) {
            auto* animator = root.AddComponent<Engine::Animator>();
            animator->SetController(OutroController());
            auto* ui = root.AddComponent<UIAnimator>();
            ui->AddState("Outro");
        }
    });
}

class UiBaseTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // An eighth of a second is exact in binary, so sums of frames meet state lengths such as
        // 0.25 s and 1 s without rounding.
        driver.SetFrameSeconds(0.125f);
        Engine::GameObject* canvasObject = Engine::GameObject::Create("CoreCanvas");
        canvas = canvasObject->AddComponent<Engine::Canvas>();
        auto* coreUIInterface = canvasObject->AddComponent<SVCore::UI::CoreUIInterface>();
        // The canvas has to be on the interface before CoreUI is initialised with it, and CoreUI
        // before the facade is given its address.
        coreUIInterface->SetCanvas(canvas);
        coreUI.Initialise(coreUIInterface);
        Engine::GameObject* inputObject = Engine::GameObject::Create("SVInputController");
        input = inputObject->AddComponent<SVCore::Input::SVInputController>();
        Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {}, &coreUI, input);
        // Both events write to the same list, so one comparison checks their order as well as
        // their numbers. A close that leaves none open adds -0, which is plain 0.
        UIEvents::PopUpShown.Subscribe([this](int32_t n) { counts.push_back(n); });
        UIEvents::PopUpClosed.Subscribe([this](int32_t n) { counts.push_back(-n); });
    }

    Engine::Canvas* canvas = nullptr;
    SVCore::UI::CoreUI coreUI;
    SVCore::Input::SVInputController* input = nullptr;
    std::vector<int32_t> counts;  // shown counts, closed counts negated
};

TEST_F(UiBaseTest, PopUpsAreShownLastUnderTheCanvasCountedAndClosedOnce) {
    Engine::GameObject::Create("Other", canvas->GetTransform());
    std::vector<std::string> seen;
    // Recording the count inside the listener fixes the moment of the event: the text would read
    // "shown@1" if the pop-up were counted first.
    CoreEvents::PopupShown.Subscribe([&](PopUpBase*) { seen.push_back("shown@" + std::to_string(PopUpBase::NumPopupsActive())); });
    int closed = 0;
    auto* popup = PopUpBase::ShowPopup<PlainPopUp>(PopUpTemplate<PlainPopUp>(false), [&] { ++closed; });
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTransform()->Parent(), canvas->GetTransform());
    // "Other" already holds index 0, so index 1 means the pop-up was added as the last child and
    // is drawn over its sibling.
    EXPECT_EQ(popup->GetTransform()->GetSiblingIndex(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"shown@0"}));  // listeners see it before it is counted
    EXPECT_TRUE(PopUpBase::IsTherePopupActive());

    // No outro: the callback runs at once, the object goes at the end of the frame.
    popup->Close();
    popup->Close();  // a second close does nothing
    EXPECT_EQ(closed, 1);
    driver.Step();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    // The shown event carried 1 and the closed event 0. A second closed event from the repeated
    // Close() would have added another entry.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0}));

    // By resource path: the same, from the packaged (here: registered) template.
    Engine::Resources::RegisterPrefab("Prefabs/Popups/PlainPopUp",
                                      [](Engine::GameObject& root) { root.AddComponent<PlainPopUp>(); });
    auto* byPath = PopUpBase::ShowPopup<PlainPopUp>("Prefabs/Popups/PlainPopUp");
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->GetTransform()->Parent(), canvas->GetTransform());
    EXPECT_EQ(byPath->GetTransform()->GetSiblingIndex(), canvas->GetTransform()->ChildCount() - 1);
    // Destroyed without Close(), and the count must still return to 0 for the check at the end of
    // this test.
    Engine::Destroy(byPath->GetGameObject());
    driver.Step();

    // Wrong type, missing template, no canvas: nothing counted.
    EXPECT_EQ(PopUpBase::ShowPopup<StubbornPopUp>(PopUpTemplate<PlainPopUp>(false)), nullptr);
    EXPECT_EQ(PopUpBase::ShowPopup<PlainPopUp>("Prefabs/Popups/Missing"), nullptr);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

TEST_F(UiBaseTest, OutroRunsTheCallbackOnceWhenItEnds) {
    int closed = 0;
    auto* popup = PopUpBase::ShowPopup<PlainPopUp>(PopUpTemplate<PlainPopUp>(true), [&] { ++closed; });
    ASSERT_NE(popup, nullptr);
    // Lets the new pop-up live through one frame before it is told to close.
    driver.Step();
    popup->Close();
    // The event is sent directly, so it arrives while the outro is pending, without waiting for a
    // frame.
    CoreEvents::SendSystemBackPressedEvent();  // back during the outro: nothing more
    // The close button's handler is a third way in, and it must respect the close already under
    // way.
    popup->OnClosedPopUpPressed();
    EXPECT_EQ(closed, 0);
    // Outro: 0.25 s; entered on the next frame, finished when it reaches its end.
    ASSERT_TRUE(driver.RunUntil([&] { return closed > 0; }, 10));
    EXPECT_EQ(closed, 1);
    // Further frames give a repeated callback the chance to show itself, and let the object be
    // destroyed and uncounted.
    driver.Step(3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

TEST_F(UiBaseTest, BackButtonClosesOnlyASingleAllowingPopUp) {
    int closedA = 0, closedB = 0;
    auto* a = PopUpBase::ShowPopup<PlainPopUp>(PopUpTemplate<PlainPopUp>(false), [&] { ++closedA; });
    auto* b = PopUpBase::ShowPopup<StubbornPopUp>(PopUpTemplate<StubbornPopUp>(false), [&] { ++closedB; });
    ASSERT_TRUE(a && b);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2}));
    Engine::Input::PressBack();
    driver.Step();
    // The sum covers both callbacks: the plain pop-up would allow the button, but having a second
    // one open blocks it.
    EXPECT_EQ(closedA + closedB, 0);  // two open: the back button closes none

    Engine::Destroy(b->GetGameObject());  // destroyed by other means: no callback
    driver.Step();
    EXPECT_EQ(closedB, 0);
    // Destruction alone lowers the count from 2 to 1, which is what makes the next back press
    // reach the plain pop-up.
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    Engine::Input::PressBack();
    driver.Step();
    EXPECT_EQ(closedA, 1);
    // Gives the closed pop-up a frame to disappear. The next one is then alone, so its own refusal
    // is what stops the back button.
    driver.Step();

    auto* stubborn = PopUpBase::ShowPopup<StubbornPopUp>(PopUpTemplate<StubbornPopUp>(false), [&] { ++closedB; });
    ASSERT_NE(stubborn, nullptr);
    Engine::Input::PressBack();
    driver.Step();
    EXPECT_EQ(closedB, 0);  // alone, but it does not allow the back button
}

TEST_F(UiBaseTest, UIAnimatorCallbacksAndRelativePositions) {
    Engine::GameObject* go = Engine::GameObject::Create("Animated");
    // The starting x of 2 lies off the animated path, so the checks below can tell whether the
    // object's own position is kept.
    go->GetTransform()->SetLocalPosition(Engine::Vector3(2.0f, 0.0f, 0.0f));
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetController(OutroController());
    auto* ui = go->AddComponent<UIAnimator>();
    ui->AddState(UIAnimState{"Slide", true, false});
    ui->AddState("Zero");
    ui->AddState("Idle");

    int first = 0, second = 0;
    ui->PlayAnimation("Slide", [&] { ++first; });
    ui->PlayAnimation("Slide", [&] { ++second; });  // drops the pending callback
    // Because the state is already playing, this call changes nothing and its callback is
    // discarded. The second call's callback stays pending, hence first is 0 and second is 1 at the
    // end.
    ui->PlayAnimation("Slide", [&] { ++first; }, 0.0f, /*checkIsPlayingFirst=*/true);  // already playing: kept
    // Four frames of 0.125 s make 0.5 s, where the curve gives y = 0.5.
    driver.Step(4);  // half of the 1 s state
    EXPECT_EQ(ui->GetCurrentAnim(), "Slide");
    // The curve's x is 0, so reading 2 means that the position is added to where the object
    // started: 2 + 0 and 0 + 0.5.
    EXPECT_NEAR(go->GetTransform()->LocalPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(go->GetTransform()->LocalPosition().y, 0.5f, 1e-4f);
    // Nine frames in all reach 1.125 s, past the end of the state. The callback has run once and y
    // rests at the final value.
    driver.Step(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(go->GetTransform()->LocalPosition().y, 1.0f, 1e-4f);

    // A zero-length state finishes in the first frame after it is entered.
    int zero = 0;
    ui->PlayAnimation("Zero", [&] { ++zero; });
    driver.Step();  // entered
    EXPECT_EQ(zero, 0);
    driver.Step();
    EXPECT_EQ(zero, 1);

    // Unregistered names and an inactive object do nothing, and never call back.
    int never = 0;
    // The controller does have an "Outro" state. It is refused because AddState() was not called
    // for it on this UIAnimator.
    ui->PlayAnimation("Outro", [&] { ++never; });
    go->SetActive(false);
    // "Idle" is registered, so it is the inactive object that stops this call. Activating the
    // object afterwards must not revive it, and ten frames, 1.25 s, would be enough for either
    // state to finish.
    ui->PlayAnimation("Idle", [&] { ++never; });
    go->SetActive(true);
    driver.Step(10);
    EXPECT_EQ(never, 0);
}

TEST_F(UiBaseTest, ScreensPushReplaceAndPop) {
    Engine::Resources::RegisterPrefab("Prefabs/Screens/TitleScreen", [](Engine::GameObject& root) {
        root.AddComponent<TitleScreen>();
    });
    // A template without a Screen component, so that the push below must return null and leave the
    // stack empty.
    Engine::Resources::RegisterPrefab("Prefabs/Screens/NotAScreen", [](Engine::GameObject&) {});
    auto* manager = ScreenManager::Instance();
    // Holds while nobody has set a root canvas on the shared manager, so this check must come
    // before SetRootCanvas().
    EXPECT_EQ(manager->PushScreen("Prefabs/Screens/TitleScreen"), nullptr);  // no root canvas yet
    manager->SetRootCanvas(canvas);
    EXPECT_EQ(manager->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager->PushScreen("Prefabs/Screens/NotAScreen"), nullptr);

    Screen* a = manager->PushScreen("Prefabs/Screens/TitleScreen");
    Screen* b = manager->PushScreen("Prefabs/Screens/TitleScreen");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(b->GetGameObject()->ActiveSelf());
    // Popping removes b from the stack and leaves a on top, still switched off since b was pushed.
    // Whoever needs it visible has to activate it.
    manager->PopScreen();
    driver.Step();
    EXPECT_EQ(manager->GetScreenStack(), (std::vector<Screen*>{a}));
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());  // not re-activated

    // A Ref turns false once its object is destroyed, which a plain Screen pointer could not show.
    Engine::Ref<Screen> oldA(a);
    Screen* c = manager->ReplaceScreen("Prefabs/Screens/TitleScreen");
    driver.Step();
    EXPECT_FALSE(oldA);
    EXPECT_EQ(manager->GetScreenStack(), (std::vector<Screen*>{c}));

    Screen* d = manager->PushScreen("Prefabs/Screens/TitleScreen");
    Screen* e = manager->PushScreen("Prefabs/Screens/TitleScreen");
    Engine::Ref<Screen> refD(d), refE(e);
    // Levels count from 0 at the bottom. The stack is {c, d, e}, so level 1 removes d and the e
    // above it, and the new screen takes their place: {c, f}.
    Screen* f = manager->ReplaceScreenAtStackLevel("Prefabs/Screens/TitleScreen", 1);
    driver.Step();
    EXPECT_EQ(manager->GetScreenStack(), (std::vector<Screen*>{c, f}));
    EXPECT_FALSE(refD);
    EXPECT_FALSE(refE);
    // c was switched off when d was pushed, and the replacement above it does not bring it back.
    EXPECT_FALSE(c->GetGameObject()->ActiveSelf());

    // Pushed behind: the copy takes the previous top's place among the canvas's children.
    const int place = f->GetTransform()->GetSiblingIndex();
    Screen* g = manager->PushScreen("Prefabs/Screens/TitleScreen", true);
    EXPECT_EQ(g->GetTransform()->GetSiblingIndex(), place);
    // Although g is placed behind, it is still the new top of the stack, so f is switched off as
    // in a normal push.
    EXPECT_FALSE(f->GetGameObject()->ActiveSelf());

    // Clears c, f and g together, leaving a stack with one entry.
    Screen* h = manager->ReplaceAllScreens("Prefabs/Screens/TitleScreen");
    driver.Step();
    EXPECT_EQ(manager->GetScreenStack(), (std::vector<Screen*>{h}));
    EXPECT_EQ(manager->GetCanvasResolution(), canvas->RectSize());
}

TEST_F(UiBaseTest, InputIsWithheldDuringAdsAndListedPopUps) {
    auto* config = Engine::GameObject::Create("CoreInputInterface")->AddComponent<SVCore::Input::CoreInputInterface>();
    // The list holds type names, and it is set before Initialise() hands the interface to the
    // controller.
    config->SetPopUpsToStopInput({Engine::TypeName<PlainPopUp>()});
    input->Initialise(config);
    using SVCore::Input::SVInput;

    Engine::Input::PointerDown(Engine::Vector2(10.0f));
    driver.Step();
    // Asked after the frame: this-frame answers were cleared in the late frame.
    EXPECT_TRUE(SVInput::GetMouseButton(0));
    EXPECT_FALSE(SVInput::GetMouseButtonDown(0));
    EXPECT_FALSE(SVInput::GetMouseButton(1));  // one finger configured

    // A pressed-this-frame answer, read by a component running after the controller.
    struct Reader : Engine::Component {
        int downs = 0;
        void Update() override { downs += SVInput::GetMouseButtonDown(0) ? 1 : 0; }
    };
    auto* reader = Engine::GameObject::Create("Reader")->AddComponent<Reader>();
    // The touch must be let go for a frame first, or the second PointerDown would not be a new
    // press. One release and one press give a count of 1.
    Engine::Input::PointerUp(Engine::Vector2(10.0f));
    driver.Step();
    Engine::Input::PointerDown(Engine::Vector2(10.0f));
    driver.Step();
    EXPECT_EQ(reader->downs, 1);

    // An advertisement withholds input until it has closed; the held touch is dropped.
    SVAds::AdEvents::SendAdStartedShowEvent();
    // No frame is stepped between the event and this check: withholding starts with the event.
    EXPECT_FALSE(SVInput::GetMouseButton(0));
    SVAds::AdEvents::SendAdShownEvent("level_end");
    driver.Step();
    EXPECT_FALSE(SVInput::GetMouseButton(0));  // reset: not held any more
    Engine::Input::PointerUp(Engine::Vector2(10.0f));
    // Released and pressed again, as the touch from before the ad no longer counts.
    Engine::Input::PointerDown(Engine::Vector2(10.0f));
    driver.Step(2);
    EXPECT_TRUE(SVInput::GetMouseButton(0));

    // Listed pop-up class: withheld until it is destroyed; a derived class does not count.
    auto* derived = PopUpBase::ShowPopup<DerivedPopUp>(PopUpTemplate<DerivedPopUp>(false));
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(SVInput::GetMouseButton(0));
    auto* listed = PopUpBase::ShowPopup<PlainPopUp>(PopUpTemplate<PlainPopUp>(false));
    ASSERT_NE(listed, nullptr);
    driver.Step();
    EXPECT_FALSE(SVInput::GetMouseButton(0));
    listed->Close();
    driver.Step();  // destroyed at the end of this frame
    driver.Step();
    // The same touch counts again without a new press, unlike after the ad. The derived pop-up is
    // still open here, which confirms that it does not withhold input.
    EXPECT_TRUE(SVInput::GetMouseButton(0));

    // Ads do not withhold input when the interface says so.
    config->SetStopInputDuringAds(false);
    // The controller is initialised again after the change, so that the new setting is in force
    // before the ad starts.
    input->Initialise(config);
    driver.Step();
    SVAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_TRUE(SVInput::GetMouseButton(0));
}

TEST_F(UiBaseTest, WithoutAControllerEveryAnswerIsFalse) {
    // Removes the facade that the fixture set up, and with it the way to the controller. The
    // static answers must cope with that and stay false, even with a finger down.
    Kestrun::ResetInstance();
    Engine::Input::PointerDown(Engine::Vector2(10.0f));
    driver.Step();
    EXPECT_FALSE(SVCore::Input::SVInput::GetMouseButton(0));
    EXPECT_FALSE(SVCore::Input::SVInput::GetMouseButtonDown(0));
}

}  // namespace
