/*
 * Checks rectangle layout, canvas scaling, hit testing, pointer input and button listeners against
 * a simulated screen of 1000 by 2000 pixels. Each test builds its canvas and elements through the
 * fixture's helpers, then reads results directly or steps the frame driver first. Layout and
 * raycasts are read without a step, while scaler results, pointer events and the destruction of an
 * object are read after one. Siblings created later lie on top, so the order of creation decides
 * which element a point hits first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/device/device_info.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class UiTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    }
    void TearDown() override {
        // The screen size lives outside the fixture and the scaler test changes it, so it is reset
        // here to keep it from reaching later tests.
        Platform::DeviceInfo::Reset();
        EngineTest::TearDown();
    }

    static Canvas* MakeCanvas(const char* name, int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        Canvas* canvas = go->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        return canvas;
    }
    // A full-size or positioned element under `parent`.
    template <class T = Image>
    static T* MakeElement(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 position = Vector2(0.0f), Vector2 size = Vector2(0.0f)) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent, false);
        auto* rect = go->AddComponent<RectTransform>();
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetAnchoredPosition(position);
        // The size is added to the span between the anchors. With anchors 0 to 1 a size of zero
        // fills the parent; with both anchors at one point the size is the element's whole extent.
        rect->SetSizeDelta(size);
        return go->AddComponent<T>();
    }
};

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndOffsets) {
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->SetRectSize(Vector2(1000.0f, 2000.0f));
    Image* full = MakeElement("Full", canvas->GetTransform(), Vector2(0.0f), Vector2(1.0f));
    // The anchor point is (500, 1000) and the offset moves it to (510, 1020). The pivot is in the
    // middle, so half the size comes off: 510 - 50 = 460 and 1020 - 25 = 995.
    Image* centred = MakeElement("Centred", canvas->GetTransform(), Vector2(0.5f), Vector2(0.5f), Vector2(10.0f, 20.0f),
                                 Vector2(100.0f, 50.0f));
    // Anchors are fractions of the direct parent, not of the canvas: half of the parent's width of
    // 100 gives 50, and the full height stays 50.
    Image* child = MakeElement("Child", centred->GetTransform(), Vector2(0.0f, 0.0f), Vector2(0.5f, 1.0f));
    auto rect = [](Component* c) { return c->GetGameObject()->GetComponent<RectTransform>(); };

    EXPECT_EQ(rect(full)->CanvasRect(), (Rect{0.0f, 0.0f, 1000.0f, 2000.0f}));
    EXPECT_EQ(rect(centred)->CanvasRect(), (Rect{460.0f, 995.0f, 100.0f, 50.0f}));
    EXPECT_EQ(rect(child)->CanvasRect(), (Rect{460.0f, 995.0f, 50.0f, 50.0f}));

    // Edge offsets: a stretched element inset by 50 below and 25 above.
    rect(full)->SetOffsetMin(Vector2(0.0f, 50.0f));
    // The upper offset is measured from the upper anchor, so an inset is negative here. The height
    // becomes 2000 - 50 - 25 = 1925.
    rect(full)->SetOffsetMax(Vector2(0.0f, -25.0f));
    EXPECT_EQ(rect(full)->CanvasRect(), (Rect{0.0f, 50.0f, 1000.0f, 1925.0f}));
}

TEST_F(UiTest, ScalerFitsTheReferenceResolution) {
    struct Case {
        int width, height;
        float match, factor;
    };
    // The expected factors correspond to a reference of 1080 by 1920. At 1080 by 3840 the width
    // ratio is 1 and the height ratio 2; a match of 0.5 gives their geometric mean, the root of 2,
    // where a linear blend would give 1.5.
    const Case cases[] = {{1080, 1920, 0.0f, 1.0f}, {540, 960, 0.5f, 0.5f}, {1080, 3840, 0.0f, 1.0f},
                          {1080, 3840, 1.0f, 2.0f}, {1080, 3840, 0.5f, std::sqrt(2.0f)}};
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        Platform::DeviceInfo::SetScreen(c.width, c.height, 400.0f);
        scaler->SetMatchWidthOrHeight(c.match);
        driver.Step();
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
    }
    // The screen is still 1080 by 3840 from the last case, so a factor of 3 shows that the screen
    // size no longer counts.
    scaler->SetScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetConstantScaleFactor(3.0f);
    driver.Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 3.0f);
}

TEST_F(UiTest, RaycastsOrderHitsTopMostFirst) {
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 5);
    Image* back = MakeElement("Back", low->GetTransform(), Vector2(0.0f), Vector2(1.0f));
    Image* front = MakeElement("Front", low->GetTransform(), Vector2(0.0f), Vector2(1.0f));
    Image* overlay = MakeElement("Overlay", high->GetTransform(), Vector2(0.0f), Vector2(0.5f));
    Text* label = MakeElement<Text>("Label", front->GetTransform(), Vector2(0.0f), Vector2(1.0f));
    // The label covers the whole of its parent and would otherwise head the hits wherever that
    // parent is hit.
    label->SetRaycastTarget(false);

    // The higher sorting order puts the overlay first although its canvas is a separate tree. It
    // spans only 0 to 500 by 0 to 1000, so the next point misses it.
    EXPECT_EQ(EventSystem::RaycastAll(Vector2(100.0f, 100.0f)), (std::vector<Graphic*>{overlay, front, back}));
    EXPECT_EQ(EventSystem::RaycastAll(Vector2(900.0f, 1900.0f)), (std::vector<Graphic*>{front, back}));
    front->GetTransform()->SetSiblingIndex(0);
    EXPECT_EQ(EventSystem::RaycastAll(Vector2(900.0f, 1900.0f)), (std::vector<Graphic*>{back, front}));
    // Two ways out of hit testing are covered together: an inactive object and a disabled
    // component on an active object.
    overlay->GetGameObject()->SetActive(false);
    back->SetEnabled(false);
    EXPECT_EQ(EventSystem::RaycastAll(Vector2(100.0f, 100.0f)), (std::vector<Graphic*>{front}));
    // A scaled canvas maps screen pixels to canvas units.
    low->SetScaleFactor(2.0f);
    // At a scale of 2 this pixel is (499.5, 999.5) in canvas units.
    EXPECT_EQ(EventSystem::RaycastAll(Vector2(999.0f, 1999.0f)), (std::vector<Graphic*>{front}));
    EXPECT_TRUE(EventSystem::RaycastAll(Vector2(100.0f, 2001.0f)).empty());
    EXPECT_TRUE(EventSystem::RaycastAll(Vector2(-1.0f, 10.0f)).empty());
}

TEST_F(UiTest, PointerPressesSelectAndReleasesClick) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    Canvas* canvas = MakeCanvas("Canvas");
    Image* panel = MakeElement("Panel", canvas->GetTransform(), Vector2(0.0f), Vector2(1.0f));
    // Anchored at the corner with a centred pivot, the button covers 50 to 150 on both axes. It
    // comes after the panel, so it wins the hit where they overlap.
    Image* face = MakeElement("Button", canvas->GetTransform(), Vector2(0.0f), Vector2(0.0f), Vector2(100.0f),
                              Vector2(100.0f));
    Button* button = face->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    EventSystem* events = EventSystem::Current();
    ASSERT_NE(events, nullptr);

    // Press and release on the button: selected, one click.
    Input::PointerDown(Vector2(100.0f, 100.0f));
    // Press and release get a frame each, so that the selection can be checked while the pointer
    // is still down.
    driver.Step();
    EXPECT_EQ(events->CurrentSelectedGameObject(), button->GetGameObject());
    Input::PointerUp(Vector2(110.0f, 90.0f));
    driver.Step();
    EXPECT_EQ(clicks, 1);

    // Released elsewhere: no click. Pressed on the plain panel: selection cleared.
    Input::PointerDown(Vector2(100.0f, 100.0f));
    driver.Step();
    Input::PointerUp(Vector2(800.0f, 800.0f));
    driver.Step();
    EXPECT_EQ(clicks, 1);
    Input::PointerDown(Vector2(800.0f, 800.0f));
    driver.Step();
    EXPECT_EQ(events->CurrentSelectedGameObject(), nullptr);
    Input::PointerUp(Vector2(800.0f, 800.0f));
    // The release is consumed here, so the next press starts with the pointer up.
    driver.Step();

    // A button that is not interactable takes no press; Press() answers false.
    button->SetInteractable(false);
    Input::PointerDown(Vector2(100.0f, 100.0f));
    driver.Step();
    Input::PointerUp(Vector2(100.0f, 100.0f));
    driver.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->Press());
    button->SetInteractable(true);
    // A direct press needs neither pointer nor frame step: the listener has run when the call
    // returns, taking the count from 1 to 2.
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(events->CurrentSelectedGameObject(), button->GetGameObject());
    (void)panel;

    // A destroyed event system is no longer current.
    Destroy(events->GetGameObject());
    driver.Step();
    EXPECT_EQ(EventSystem::Current(), nullptr);
}

TEST_F(UiTest, ButtonListenersRunInOrderAndCanBeRemoved) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* button = MakeElement<Button>("B", canvas->GetTransform(), Vector2(0.0f), Vector2(1.0f));
    std::string order;
    const auto a = button->AddListener([&] { order += "a"; });
    // The second listener removes the first while the list is being run, and must neither be
    // skipped nor run twice. The first press adds "ab" and the second only "b", when the removal
    // is repeated with a handle already gone.
    button->AddListener([&] { order += "b"; button->RemoveListener(a); });
    button->Press();
    button->Press();
    EXPECT_EQ(order, "abb");
}

}  // namespace
