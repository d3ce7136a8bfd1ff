// Directions that must never degenerate: the safe normalise, SetForward and
// SetRight of a vector too short to have a direction (the rotation stays),
// SetRight's turn, and the camera's culling mask as a scene field.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics/physics_component_types.h"
#include "engine/component_registry.h"
#include "engine/physics/layers.h"
#include "engine/prefab.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class DirectionTest : public TestSupport::EngineTest {};

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(DirectionTest, SafeNormaliseAnswersZeroBelowATinyLength) {
    // A 3-4-5 triangle: the length is 5, so the parts come out as 0.6 and 0.8.
    ExpectNear(Math::SafeNormalize(Vector3(3, 0, 4)), Vector3(0.6f, 0, 0.8f));
    ExpectNear(Math::SafeNormalize(Vector3(2e-5f, 0, 0)), Vector3(1, 0, 0));
    EXPECT_EQ(Math::SafeNormalize(Vector3(0)), Vector3(0));
    // The cut-off lies between this length and the 2e-5 above; below it the answer is exactly
    // zero, hence no tolerance here.
    EXPECT_EQ(Math::SafeNormalize(Vector3(5e-6f, 0, 0)), Vector3(0));
    EXPECT_EQ(Math::SafeNormalize(Vector3(std::nanf(""), 0, 0)), Vector3(0)) << "no direction in a NaN";
}

TEST_F(DirectionTest, SetForwardAndSetRightOfAZeroVectorKeepTheRotation) {
    Transform* t = GameObject::Create("Burglar")->GetTransform();
    t->SetEulerAngles(Vector3(0, 135, 0));
    const Quaternion before = t->Rotation();
    // A yaw of 135 degrees is far from identity, so a fall back to the default rotation would
    // show. The second vector is not zero, but too short to have a direction.
    for (const Vector3& v : {Vector3(0), Vector3(1e-7f, 0, 0)}) {
        t->SetForward(v);
        EXPECT_LT(Math::Angle(t->Rotation(), before), 1e-3f) << "not snapped to world forward";
        t->SetRight(v);
        EXPECT_LT(Math::Angle(t->Rotation(), before), 1e-3f);
    }
    t->SetForward(Vector3(0, 0, -2));
    ExpectNear(t->Forward(), Vector3(0, 0, -1));
}

TEST_F(DirectionTest, SetRightTurnsTheRightAxisThere) {
    Transform* t = GameObject::Create("Rig")->GetTransform();
    struct Case {
        Vector3 right;
    };
    // The second case is a half turn, where the cross product of the old and new axis is zero and
    // gives no axis to turn about. The last is not of unit length, so the expected value is
    // normalised.
    for (const Case& c : {Case{{0, 0, -1}}, Case{{-1, 0, 0}}, Case{{0, 1, 0}}, Case{{1, 1, 0}}}) {
        t->SetRotation(Math::Identity());
        t->SetRight(c.right);
        ExpectNear(t->Right(), glm::normalize(c.right));
    }
    // Right (1, 0, 0) to (0, 0, -1) is a quarter turn about up: forward becomes +X.
    t->SetRotation(Math::Identity());
    t->SetRight(Vector3(0, 0, -1));
    ExpectNear(t->Forward(), Vector3(1, 0, 0));
}

TEST_F(DirectionTest, CameraCullingMaskDrawsEveryLayerUntilSetAndReadsNames) {
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    EXPECT_EQ(camera->CullingMask(), -1);
    EXPECT_TRUE(camera->Draws(8));
    // Clears bit 8 and leaves the other 31 set, so layer 0 is still drawn.
    camera->SetCullingMask(~(1 << 8));
    EXPECT_FALSE(camera->Draws(8));
    EXPECT_TRUE(camera->Draws(0));

    RegisterPhysicsComponentTypes();
    LayerMask::SetLayerName(8, "Characters");
    auto prefab = Prefab::FromJson(nlohmann::json::parse(R"({"name": "Eye", "components": [
        {"type": "Engine.Camera", "fields": {"cullingMask": ["Default", "Characters", "NoSuchLayer"]}}]})"));
    GameObject* eye = Instantiate(*prefab);
    ASSERT_NE(eye, nullptr);
    // Default gives bit 0 and Characters bit 8, which is 1 + 256 = 257; the unknown name adds no
    // bit and does not stop the load.
    EXPECT_EQ(eye->GetComponent<Camera>()->CullingMask(), (1 << 0) | (1 << 8));
}

}  // namespace
