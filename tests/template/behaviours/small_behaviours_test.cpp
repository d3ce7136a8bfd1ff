// The template's small behaviours: the touch area's press events and its
// release watch, the delayed self-destruction, the camera's fitted viewport
// and the palettes of the levels.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/device/device_info.h"
#include "template/behaviours/camera_auto_fit.h"
#include "template/behaviours/kill_me_please.h"
#include "template/behaviours/simple_palette_manager.h"
#include "template/behaviours/touch_area.h"
#include "tests/support/frame_driver.h"

namespace {

using Engine::GameObject;
using Engine::Vector2;
using Press = TouchArea::PressType;

// The screen facts are process-wide, so they are reset after each test; otherwise the size set by
// one test would reach the next.
class SmallBehavioursTest : public TestSupport::EngineTest {
protected:
    void TearDown() override {
        Platform::DeviceInfo::Reset();
        EngineTest::TearDown();
    }
};

// Scene for the touch tests: an event system and a canvas holding one touch area, on a screen of
// 1000 × 2000. The tests press at 500, inside the area.
class TouchAreaTest : public SmallBehavioursTest {
protected:
    void SetUp() override {
        SmallBehavioursTest::SetUp();
        Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
        GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Engine::Canvas>();
        GameObject* go = GameObject::Create("Touch");
        go->GetTransform()->SetParent(canvas->GetTransform(), false);
        auto* rect = go->AddComponent<Engine::RectTransform>();
        // Anchors from 0 to 1 tie the area to the whole extent of the canvas.
        rect->SetAnchorMin(Vector2(0.0f));
        rect->SetAnchorMax(Vector2(1.0f));
        go->AddComponent<Engine::Image>();
        m_area = go->AddComponent<TouchArea>();
    }
    // Not part of SetUp, so that a test can first act with nobody listening. The handler writes
    // into this fixture and must not be called after it is gone.
    void Listen() {
        TouchArea::Input.Subscribe([this](Press p) { m_heard.push_back(p); });
    }
    // Not owned here: the component belongs to its game object.
    TouchArea* m_area = nullptr;
    std::vector<Press> m_heard;
};

// The first tap runs without a listener to show that the flag does not depend on one. Listening
// starts afterwards, so m_heard holds the second tap alone. A frame is stepped after each pointer
// call, as the tap is handled in the frame.
TEST_F(TouchAreaTest, ATapRaisesDownThenUpAndThePressFlagFollows) {
    Engine::Input::PointerDown(Vector2(500.0f));
    driver.Step();
    EXPECT_TRUE(TouchArea::Pressed());  // also without listeners
    Engine::Input::PointerUp(Vector2(500.0f));
    driver.Step();
    EXPECT_FALSE(TouchArea::Pressed());

    Listen();
    Engine::Input::PointerDown(Vector2(500.0f));
    driver.Step();
    Engine::Input::PointerUp(Vector2(500.0f));
    driver.Step();
    EXPECT_EQ(m_heard, (std::vector<Press>{Press::DOWN, Press::UP}));
}

TEST_F(TouchAreaTest, TheReleaseWatchEndsAPressOncePerSetting) {
    Listen();
    // Arms the watch for one release; the test expects the flag to be down again after it.
    m_area->SetWorkInScreenTransition(true);
    Engine::EventSystem* events = Engine::EventSystem::Current();
    // A press the area hears, then a transition: the event system is off at the release.
    Engine::Input::PointerDown(Vector2(500.0f));
    driver.Step();
    // With the event system off, the release cannot arrive as an ordinary pointer event, so the UP
    // heard below has to come from the watch.
    events->SetEnabled(false);
    Engine::Input::PointerUp(Vector2(500.0f));
    driver.Step();
    EXPECT_EQ(m_heard, (std::vector<Press>{Press::DOWN, Press::UP}));
    EXPECT_FALSE(TouchArea::Pressed());
    EXPECT_FALSE(m_area->WorkInScreenTransition());

    // The watch is spent: the next such release raises nothing.
    events->SetEnabled(true);
    Engine::Input::PointerDown(Vector2(500.0f));
    driver.Step();
    events->SetEnabled(false);
    Engine::Input::PointerUp(Vector2(500.0f));
    driver.Step();
    // The second press is heard, its release is not: a third entry but no fourth, and the flag
    // stays set.
    EXPECT_EQ(m_heard, (std::vector<Press>{Press::DOWN, Press::UP, Press::DOWN}));
    EXPECT_TRUE(TouchArea::Pressed());
}

// Runs the same delay twice, counted from awake and then from start.
TEST_F(SmallBehavioursTest, KillMePleaseDestroysItsObjectAfterTheDelay) {
    for (bool onAwake : {true, false}) {
        SCOPED_TRACE(onAwake ? "on awake" : "on start");
        GameObject* go = GameObject::Create("Doomed");
        // Inactive while it is set up, so that the mode and the delay are in place before the
        // component wakes. SetActive(true) starts the delay.
        go->SetActive(false);
        auto* kill = go->AddComponent<KillMePlease>();
        kill->SetOnAwake(onAwake);
        kill->SetKillTime(0.5f);
        go->SetActive(true);
        // The handle turns false once the object is destroyed, where a plain pointer would dangle.
        Engine::Ref<GameObject> handle = go;
        // 0.4 s is short of the 0.5 s delay; the further 0.2 s make 0.6 s and pass it. The margin
        // of 0.1 s on both sides leaves room for whole frames.
        driver.RunFor(0.4);
        EXPECT_TRUE(handle);
        driver.RunFor(0.2);
        EXPECT_FALSE(handle);
    }
}

TEST_F(SmallBehavioursTest, CameraAutoFitBandsTheScreenToTheTargetAspect) {
    struct Case {
        int width, height;
        Engine::Rect expected;
    };
    // Both cases come to the same target aspect of about 0.561. 1080 / 1920 is 0.5625, slightly
    // too wide, so the width shrinks to 0.99728 and x is (1 - 0.99728) / 2 = 0.00136. 1080 / 2340
    // is 0.4615, too narrow, so the height shrinks to 0.82275 and y is about 0.0886.
    const std::vector<Case> cases = {
        {1080, 1920, {0.00136f, 0.0f, 0.99728f, 1.0f}},
        {1080, 2340, {0.0f, 0.08863f, 1.0f, 0.82275f}},
    };
    for (const Case& c : cases) {
        Platform::DeviceInfo::SetScreen(c.width, c.height, 400.0f);
        GameObject* go = GameObject::Create("Camera");
        auto* camera = go->AddComponent<Engine::Camera>();
        go->AddComponent<CameraAutoFit>();
        // The fit shows after one frame; the viewport is read after that.
        driver.Step();
        const Engine::Rect r = camera->ViewportRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.width, c.expected.width, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.height, c.expected.height, 1e-5f) << c.width << "x" << c.height;
        // Removes this camera so that the next screen size is tried with a new one.
        Engine::Destroy(go);
    }
}

// Ruling: no palettes answers none; a negative level wraps.
TEST_F(SmallBehavioursTest, PalettesRepeatInOrderAndNegativeLevelsWrap) {
    SimplePaletteManager* manager = SimplePaletteManager::Instance();
    // Asked before palettes are set: the answer is null and not a division by zero.
    EXPECT_EQ(manager->GetPaletteForLevel(0), nullptr);
    std::vector<SimplePaletteManager::Palette> palettes;
    // The palettes have no content here; they are told apart by their pointers.
    for (int i = 0; i < 3; ++i) palettes.push_back(std::make_shared<SimplePaletteScriptable>());
    manager->SetPalettes(palettes);
    struct Case {
        int level;
        int palette;
    };
    // With three palettes, level 7 gives 7 % 3 = 1. In C++ -4 % 3 is -1, so a negative remainder
    // has to be lifted by 3: -4 and -1 both give 2, while -3 gives 0.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 1}, {-1, 2}, {-3, 0}, {-4, 2}})
        EXPECT_EQ(manager->GetPaletteForLevel(c.level), palettes[static_cast<std::size_t>(c.palette)]) << c.level;
}

}  // namespace
