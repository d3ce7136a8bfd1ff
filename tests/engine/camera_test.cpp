/*
 * Checks how cameras map between world, viewport and screen space, which camera counts as the main
 * one, and how a canvas gets its size and root. Tests set a screen size through the static device
 * info, build cameras or canvases on fresh objects and compare the results with hand-computed
 * points. The fixture's teardown resets that device info, so one test's screen doesn't carry over
 * to the next.
 */
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "platform/device/device_info.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class CameraTest : public TestSupport::EngineTest {
protected:
    void TearDown() override {
        Platform::DeviceInfo::Reset();
        EngineTest::TearDown();
    }
    // The tag is what makes a camera eligible as main, so passing false gives one that Main()
    // passes over.
    static Camera* MakeCamera(const char* name, bool main) {
        GameObject* go = GameObject::Create(name);
        if (main) go->SetTag(Camera::MAIN_CAMERA_TAG);
        return go->AddComponent<Camera>();
    }
};

// Compares each component with an absolute tolerance. A failure is reported at the lines in here,
// not at the caller's.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    MakeCamera("Untagged", false);
    Camera* first = MakeCamera("First", true);
    Camera* second = MakeCamera("Second", true);
    EXPECT_EQ(Camera::Main(), first);
    // Disabling the component and deactivating its object each take a camera out of the running,
    // and with no candidate left the result is null.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    second->GetGameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, PerspectiveProjectionRoundTripsAndFollowsTheTransform) {
    Platform::DeviceInfo::SetScreen(1080, 1920, 400.0f);
    Camera* cam = MakeCamera("Cam", true);
    EXPECT_NEAR(cam->Aspect(), 1080.0f / 1920.0f, 1e-6f);
    cam->SetFieldOfView(90.0f);
    // An explicit aspect replaces the one taken from the screen.
    cam->SetAspect(2.0f);
    // At depth 10 the view is 20 high and 40 wide.
    ExpectNear(cam->WorldToViewportPoint(Vector3(0, 0, 10)), Vector3(0.5f, 0.5f, 10));
    // With a 90 degree field of view the half height equals the depth, so (20, 10) is the top
    // right corner. The next point gives 0.5 - 10/40 and 0.5 - 5/20, both 0.25. The z result is
    // the depth in world units.
    ExpectNear(cam->WorldToViewportPoint(Vector3(20, 10, 10)), Vector3(1, 1, 10));
    ExpectNear(cam->WorldToViewportPoint(Vector3(-10, -5, 10)), Vector3(0.25f, 0.25f, 10));
    // Turned to face +X (90 degrees about Y), the camera's right is -Z.
    cam->GetTransform()->SetPosition(Vector3(1, 2, 3));
    cam->GetTransform()->SetEulerAngles(Vector3(0, 90, 0));
    ExpectNear(cam->WorldToViewportPoint(Vector3(11, 2, 3)), Vector3(0.5f, 0.5f, 10));
    // This point lies 10 ahead and 10 towards -Z, so it has to appear right of centre.
    EXPECT_GT(cam->WorldToViewportPoint(Vector3(11, 2, -7)).x, 0.5f);
    // Seen from the camera this is 5 ahead, 2 right and 2 up, giving viewport (0.6, 0.7, 5). Being
    // off centre on both axes, it would expose a swapped or mirrored axis on the way back.
    Vector3 world(6, 4, 1);
    ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(world)), world);
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);
    ExpectNear(cam->WorldToScreenPoint(Vector3(11, 2, 3)), Vector3(540, 960, 10));
    Ray ray = cam->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
    ExpectNear(ray.direction, Vector3(1, 0, 0));
    // The ray starts 0.3 in front of the camera along its direction, not at the camera's own
    // position.
    ExpectNear(ray.origin, Vector3(1.3f, 2, 3));
}

TEST_F(CameraTest, OrthographicProjection) {
    Camera* cam = MakeCamera("Cam", true);
    cam->SetOrthographic(true);
    // The size is half the view's height: 5 up and down, and 5 * 1.5 = 7.5 to each side, whatever
    // the depth.
    cam->SetOrthographicSize(5.0f);
    cam->SetAspect(1.5f);
    ExpectNear(cam->WorldToViewportPoint(Vector3(7.5f, -5, 3)), Vector3(1, 0, 3));
    ExpectNear(cam->ViewportToWorldPoint(Vector3(0, 1, 0)), Vector3(-7.5f, 5, 0));
}

TEST_F(CameraTest, CanvasSizeSortingAndRoot) {
    Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    GameObject* root = GameObject::Create("Root");
    auto* canvas = root->AddComponent<Canvas>();
    EXPECT_EQ(canvas->RectSize(), Vector2(1000, 2000));
    canvas->SetScaleFactor(2.0f);
    EXPECT_EQ(canvas->RectSize(), Vector2(500, 1000));
    // A size set directly wins over screen size divided by scale, even though the scale factor is
    // still 2.
    canvas->SetRectSize(Vector2(1080, 1920));
    EXPECT_EQ(canvas->RectSize(), Vector2(1080, 1920));
    GameObject* inner = GameObject::Create("Inner", root->GetTransform());
    auto* nested = inner->AddComponent<Canvas>();
    nested->SetSortingLayerValue(2);
    nested->SetSortingOrder(7);
    EXPECT_TRUE(canvas->IsRootCanvas());
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_EQ(nested->RootCanvas(), canvas);
    EXPECT_EQ(nested->SortingLayerValue(), 2);
    EXPECT_EQ(nested->SortingOrder(), 7);
}

}  // namespace

namespace {

// A camera drawing into part of the screen: its pixel size, aspect and the
// screen points of its viewport follow that part; set values stay on screen.
TEST_F(CameraTest, TheViewportRectangleIsThePartOfTheScreenDrawnInto) {
    Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    Camera* camera = MakeCamera("Camera", true);
    EXPECT_EQ(camera->ViewportRect(), (Rect{0.0f, 0.0f, 1.0f, 1.0f}));
    // On a 1000 by 2000 screen this part starts at pixel (100, 500) and is 800 by 1000, hence the
    // aspect of 0.8.
    camera->SetViewportRect(Rect{0.1f, 0.25f, 0.8f, 0.5f});
    EXPECT_EQ(camera->PixelWidth(), 800);
    EXPECT_EQ(camera->PixelHeight(), 1000);
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.8f);
    ExpectNear(camera->ViewportToScreenPoint(Vector3(0.0f, 0.0f, 5.0f)), Vector3(100.0f, 500.0f, 5.0f));
    ExpectNear(camera->ViewportToScreenPoint(Vector3(1.0f, 1.0f, 5.0f)), Vector3(900.0f, 1500.0f, 5.0f));
    ExpectNear(camera->ScreenToViewportPoint(Vector3(500.0f, 1000.0f, 2.0f)), Vector3(0.5f, 0.5f, 2.0f));

    // The rectangle is cut to its overlap with the unit square, not shifted into it: x from -0.5
    // to 0.5 keeps 0 to 0.5, and y from 0.5 to 2.5 keeps 0.5 to 1.
    camera->SetViewportRect(Rect{-0.5f, 0.5f, 1.0f, 2.0f});
    EXPECT_EQ(camera->ViewportRect(), (Rect{0.0f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
