// Pointer down and up on a user-interface element, and canvas groups: which
// element hears a press and its release, and how groups switch presses and
// hits off for everything under them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/rect_transform.h"
#include "platform/device/device_info.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class PointerLog : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    void OnPointerDown() override { log->push_back(Name() + " down"); }
    void OnPointerUp() override { log->push_back(Name() + " up"); }
    std::vector<std::string>* log = nullptr;
};

class PointerAndGroupsTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        m_canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override {
        Platform::DeviceInfo::Reset();
        EngineTest::TearDown();
    }
    // An element over the lower-left 200 x 200 pixels.
    Image* Element(const char* name, Transform* parent) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent, false);
        auto* rect = go->AddComponent<RectTransform>();
        rect->SetAnchorMin(Vector2(0.0f));
        rect->SetAnchorMax(Vector2(0.0f));
        rect->SetAnchoredPosition(Vector2(100.0f));
        rect->SetSizeDelta(Vector2(200.0f));
        return go->AddComponent<Image>();
    }
    void Tap(Vector2 down, Vector2 up) {
        Input::PointerDown(down);
        driver.Step();
        Input::PointerUp(up);
        driver.Step();
    }
    Canvas* m_canvas = nullptr;
    std::vector<std::string> m_log;
};

TEST_F(PointerAndGroupsTest, ThePressedElementHearsThePressAndItsReleaseAnywhere) {
    Image* area = Element("Area", m_canvas->GetTransform());
    area->GetGameObject()->AddComponent<PointerLog>()->log = &m_log;
    // A child without handlers passes the press up to the area.
    Element("Label", area->GetTransform());

    Tap(Vector2(50.0f), Vector2(60.0f));
    Tap(Vector2(50.0f), Vector2(900.0f));  // released away from it
    Tap(Vector2(900.0f), Vector2(50.0f));  // pressed elsewhere: nothing
    EXPECT_EQ(m_log, (std::vector<std::string>{"Area down", "Area up", "Area down", "Area up"}));

    // Deactivated between press and release: the release still reaches it.
    Input::PointerDown(Vector2(50.0f));
    driver.Step();
    area->GetGameObject()->SetActive(false);
    Input::PointerUp(Vector2(50.0f));
    driver.Step();
    EXPECT_EQ(m_log.back(), "Area up");
}

TEST_F(PointerAndGroupsTest, GroupsSwitchPressesAndHitsForEverythingUnderThem) {
    GameObject* panel = GameObject::Create("Panel");
    panel->GetTransform()->SetParent(m_canvas->GetTransform(), false);
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    Image* face = Element("Button", panel->GetTransform());
    Button* button = face->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&clicks] { ++clicks; });

    Tap(Vector2(50.0f), Vector2(50.0f));
    EXPECT_EQ(clicks, 1);

    group->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_FALSE(button->Press());
    Tap(Vector2(50.0f), Vector2(50.0f));
    EXPECT_EQ(clicks, 1);

    // A nested group that ignores its parents' groups is on its own.
    CanvasGroup* inner = face->GetGameObject()->AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());
    inner->SetIgnoreParentGroups(false);

    group->SetInteractable(true);
    group->SetBlocksRaycasts(false);
    EXPECT_TRUE(EventSystem::RaycastAll(Vector2(50.0f)).empty());
    group->SetEnabled(false);  // a disabled group counts as absent
    EXPECT_EQ(EventSystem::RaycastAll(Vector2(50.0f)).size(), 1u);
    group->SetEnabled(true);

    group->SetAlpha(0.5f);
    inner->SetAlpha(2.0f);  // limited to 1
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(face->GetGameObject()), 0.5f);
}

}  // namespace
