/*
 * Checks small geometry helpers against results worked out by hand: angles and circle points,
 * random points in volumes, collision between spawned objects, work on object trees, and
 * conversion to canvas coordinates. Pure arithmetic is tested without an engine, while cases that
 * need objects, frame time or a screen use a fixture that starts one and undoes shared settings
 * afterwards. Random helpers are sampled many times and checked for both their limits and their
 * spread. Many cases also fix what a helper answers for null, empty or equally good input, since
 * callers depend on those answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "core/helpers/canvas_positioning_extensions.h"
#include "core/helpers/collider_extension.h"
#include "core/helpers/collision_helper.h"
#include "core/helpers/math_helper.h"
#include "core/helpers/transform_extensions.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "platform/device/device_info.h"
#include "tests/support/frame_driver.h"

using namespace SVCore::Utils;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Compares each axis separately, so a failure shows which one is off. The tolerance is absolute
// and meant for the small coordinates used here.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class GeometryHelpersTest : public TestSupport::EngineTest {
protected:
    // Screen values and layer names are set through static calls and would stay for the next test,
    // so they are put back before the engine itself is taken down.
    void TearDown() override {
        Platform::DeviceInfo::Reset();
        Engine::LayerMask::ResetNames();
        EngineTest::TearDown();
    }
};

// ---------------------------------------------------------------- angles

struct AngleCase {
    const char* what;
    // Holds the helper's result, not its input: the table calls the helper while the row is being
    // built, and the test only compares.
    float value;
    float expected;
};

class AngleTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleTable, Computes) { EXPECT_NEAR(GetParam().value, GetParam().expected, 1e-3f) << GetParam().what; }

// Clamping takes an angle over 180 as negative: 200 is -160, is limited to -30 and comes back as
// 330, while an input of -40 stays negative and gives -30. Halfway angles round up, so 45 by 90
// gives 90. AngleBetween works in degrees and AngleOnCircle in radians; the 3D forms use x and z
// and ignore y. Remap of 2 from 0..4 to 10..20 gives 10 + 2/4 * 10 = 15.
INSTANTIATE_TEST_SUITE_P(
    MathHelper, AngleTable,
    ::testing::Values(AngleCase{"normalize -90", MathHelper::NormalizeAngle(-90.0f), 270.0f},
                      AngleCase{"normalize 725", MathHelper::NormalizeAngle(725.0f), 5.0f},
                      AngleCase{"normalize 360", MathHelper::NormalizeAngle(360.0f), 0.0f},
                      AngleCase{"normalize -720", MathHelper::NormalizeAngle(-720.0f), 0.0f},
                      AngleCase{"clamp 90 to +-30", MathHelper::ClampAngle(90.0f, -30.0f, 30.0f), 30.0f},
                      AngleCase{"clamp 350 to +-30", MathHelper::ClampAngle(350.0f, -30.0f, 30.0f), 350.0f},
                      AngleCase{"clamp -40 to +-30", MathHelper::ClampAngle(-40.0f, -30.0f, 30.0f), -30.0f},
                      AngleCase{"clamp 200 to +-30", MathHelper::ClampAngle(200.0f, -30.0f, 30.0f), 330.0f},
                      AngleCase{"round 45 by 90 (halfway up)", MathHelper::RoundAngle(45.0f, 90.0f), 90.0f},
                      AngleCase{"round 135 by 90 (halfway up)", MathHelper::RoundAngle(135.0f, 90.0f), 180.0f},
                      AngleCase{"round 44 by 90", MathHelper::RoundAngle(44.0f, 90.0f), 0.0f},
                      AngleCase{"round 46 by 90", MathHelper::RoundAngle(46.0f, 90.0f), 90.0f},
                      AngleCase{"round 7 by 5", MathHelper::RoundAngle(7.0f, 5.0f), 5.0f},
                      AngleCase{"between up right", MathHelper::AngleBetween(Vector2(1, 1), Vector2(2, 2)), 45.0f},
                      AngleCase{"between down right", MathHelper::AngleBetween(Vector2(0, 0), Vector2(1, -1)), -45.0f},
                      AngleCase{"between left", MathHelper::AngleBetween(Vector2(0, 0), Vector2(-3, 0)), 180.0f},
                      AngleCase{"between same point", MathHelper::AngleBetween(Vector2(2, 2), Vector2(2, 2)), 0.0f},
                      AngleCase{"between 3d, z below",
                                MathHelper::AngleBetween3D(Vector3(0.0f), Vector3(1, 1, -1)), -45.0f},
                      AngleCase{"between 3d, z above", MathHelper::AngleBetween3D(Vector3(0.0f), Vector3(0, 2, 1)),
                                90.0f},
                      AngleCase{"on circle", MathHelper::AngleOnCircle(Vector2(1, 1), Vector2(1, 3)), PI / 2},
                      AngleCase{"on circle 3d", MathHelper::AngleOnCircle3D(Vector3(1, 9, 1), Vector3(0, 0, 1)), PI},
                      AngleCase{"map unclamped", MathHelper::MapFloatUnclamped(15, 10, 20, 0, 100), 50.0f},
                      AngleCase{"map unclamped outside", MathHelper::MapFloatUnclamped(30, 10, 20, 0, 100), 200.0f},
                      AngleCase{"map clamped", MathHelper::MapFloatClamped(30, 10, 20, 0, 100), 100.0f},
                      AngleCase{"map clamped below", MathHelper::MapFloatClamped(0, 10, 20, 0, 100), 0.0f},
                      AngleCase{"remap", MathHelper::Remap(2, 0, 4, 10, 20), 15.0f}));

TEST(MathHelperTest, NormalizeAngleStaysBelowAFullTurn) {
    // Adding 360 to -1e-6 gives exactly 360 in a float, because the spacing of floats there is
    // about 3e-5. The result must still be below a full turn, so that case needs care in the
    // helper.
    for (float a : {-1e-6f, -360.0f, -1e-3f, 359.9999f, 1e9f}) {
        float n = MathHelper::NormalizeAngle(a);
        EXPECT_GE(n, 0.0f) << a;
        EXPECT_LT(n, 360.0f) << a;
    }
}

// Results beyond 64 bits wrap and raise no error. 2 to the 63rd lands on the smallest int64_t and
// 2 to the 64th on 0, so callers must keep to results that fit, such as 10 to the 18th.
TEST(MathHelperTest, LongPowerWraps) {
    EXPECT_EQ(MathHelper::LongPower(2, 10), 1024);
    EXPECT_EQ(MathHelper::LongPower(7, 0), 1);
    EXPECT_EQ(MathHelper::LongPower(-2, 3), -8);
    EXPECT_EQ(MathHelper::LongPower(2, 63), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(MathHelper::LongPower(2, 64), 0);
    EXPECT_EQ(MathHelper::LongPower(10, 18), 1000000000000000000LL);
}

TEST(MathHelperTest, Directions) {
    ExpectNear(MathHelper::DirectionTo(Vector3(1, 1, 1), Vector3(1, 4, 5)), Vector3(0, 0.6f, 0.8f));
    // Two equal points give the zero vector, not NaN.
    EXPECT_EQ(MathHelper::DirectionTo(Vector3(2, 3, 4), Vector3(2, 3, 4)), Vector3(0.0f));
    // Turns (x, y) into (y, -x) and drops z, so (1, 2, 3) gives (2, -1, 0). Passing false gives
    // the opposite side.
    EXPECT_EQ(MathHelper::PerpendicularVector2D(Vector3(1, 2, 3)), Vector3(2, -1, 0));
    EXPECT_EQ(MathHelper::PerpendicularVector2D(Vector3(1, 2, 3), false), Vector3(-2, 1, 0));
    // The angle is in degrees and positive turns run counterclockwise about z, so +x turned by 90
    // becomes +y.
    ExpectNear(MathHelper::RotateDirectionByAngle(Vector3(1, 0, 0), 90.0f), Vector3(0, 1, 0));
    ExpectNear(MathHelper::RotateDirectionByAngle(Vector3(0, 1, 0), -90.0f), Vector3(1, 0, 0));
    // Target below: d = (0, 1), atan2 gives 90, minus 90 is no turn.
    EXPECT_NEAR(Engine::Math::Angle(MathHelper::LookAt2D(Vector3(0.0f), Vector3(0, -1, 0)), Quaternion(1, 0, 0, 0)),
                0.0f, 1e-2f);
    // Target to the right: d = (-1, 0), 180 - 90 = 90 about z.
    EXPECT_NEAR(Engine::Math::EulerAngles(MathHelper::LookAt2D(Vector3(0.0f), Vector3(1, 0, 0))).z, 90.0f, 1e-3f);
}

TEST(MathHelperTest, CirclePoints) {
    // The circle has radius 1 around the given centre: (1 + cos 90, 2 + sin 90) is (1, 3). The
    // centre's z is not kept; the result has z = 0.
    ExpectNear(MathHelper::PointOnCircle(Vector3(1, 2, 3), PI / 2), Vector3(1, 3, 0));
    // The 3D form moves in the x-z plane and sets y to 0: (1 - 1, 0, 3 + 0) is (0, 0, 3).
    ExpectNear(MathHelper::PointOnCircle3D(Vector3(1, 2, 3), PI), Vector3(0, 0, 3));
    // The two angles are added, so two quarter-pi values give pi/2 and the point (1, 0, 3 + 1).
    ExpectNear(MathHelper::MoveInCircleByAngle3D(Vector3(1, 2, 3), PI / 4, PI / 4), Vector3(1, 0, 4));
    // Heading of (0, 0, 5) is pi/2; a further pi/2 points along -x.
    ExpectNear(MathHelper::RotateByAngle(Vector3(0, 0, 5), PI / 2), Vector3(-1, 0, 0));
}

TEST_F(GeometryHelpersTest, MoveInCircleUsesTheFrameTime) {
    // Fixes the frame time at half a second. MoveInCircle reads it from the engine and does not
    // take it as an argument, so the expected points depend on this step.
    driver.StepWith(0.5f);
    ASSERT_FLOAT_EQ(Engine::Time::DeltaTime(), 0.5f);
    // The start angle 0 plus pi * 0.5 s gives pi/2, so with radius 2 the point is (1, 2 + 2, 0).
    // With the last argument true the turn runs the other way, to (1, 2 - 2, 0).
    ExpectNear(MathHelper::MoveInCircle(Vector3(1, 2, 7), 2.0f, 0.0f, PI), Vector3(1, 4, 0));
    ExpectNear(MathHelper::MoveInCircle(Vector3(1, 2, 7), 2.0f, 0.0f, PI, true), Vector3(1, 0, 0));
}

TEST_F(GeometryHelpersTest, RoundRotation2D) {
    // z in, precision, z out (0 to 360); every halfway angle rounds up, whatever float noise the rotation carries.
    const std::vector<std::tuple<float, float, float>> rows = {
        {44, 90, 0},   {50, 90, 90},   {250, 90, 270}, {45, 90, 90},  {135, 90, 180}, {225, 90, 270},
        {315, 90, 0},  {-45, 90, 0},   {-135, 90, 270}, {22.5f, 45, 45}, {202.5f, 45, 225}, {337.5f, 45, 0},
        {224.9f, 90, 180}, {7.5f, 15, 15}, {352.5f, 15, 0},
    };
    for (const auto& [in, precision, out] : rows) {
        SCOPED_TRACE(::testing::Message() << in << " by " << precision);
        float z = Engine::Math::EulerAngles(MathHelper::RoundRotation2D(Engine::Math::Euler(0, 0, in), precision)).z;
        // A result that should be 0 may come out as 359.9999. Adding a small amount before
        // normalising and taking it off again turns this into about -0.0001, which is near 0 and
        // not a full turn away.
        EXPECT_NEAR(MathHelper::NormalizeAngle(z + 1e-3f) - 1e-3f, out, 2e-3f);
    }
}

TEST_F(GeometryHelpersTest, GetClosest) {
    auto at = [](const char* n, const Vector3& p) {
        GameObject* go = GameObject::Create(n);
        go->GetTransform()->SetPosition(p);
        return go->GetTransform();
    };
    Engine::Transform* far = at("far", Vector3(10, 0, 0));
    Engine::Transform* nearA = at("nearA", Vector3(0, 2, 0));
    Engine::Transform* nearB = at("nearB", Vector3(0, -2, 0));
    // Seen from the origin the distances are 10, 2 and 2. The null entry stands before the near
    // ones, so it must be skipped without ending the search.
    std::vector<Engine::Transform*> all{far, nullptr, nearA, nearB};
    EXPECT_EQ(MathHelper::GetClosest(Vector3(0.0f), all), nearA);  // first of the equally near
    EXPECT_EQ(MathHelper::GetClosest(Vector3(0.0f), all, 2.0f), nullptr);  // none nearer than 2
    // From (9, 0, 0) the far object is only 1 away, so it is inside the limit of 2 while the other
    // two are outside it.
    EXPECT_EQ(MathHelper::GetClosest(Vector3(9, 0, 0), all, 2.0f), far);
    EXPECT_EQ(MathHelper::GetClosest(Vector3(0.0f), std::vector<Engine::Transform*>{}), nullptr);

    // (1, 0, 0) and (-1, 0, 0) are equally near, and the earlier one in the list wins, as it does
    // for transforms.
    std::vector<Vector3> points{{5, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    EXPECT_EQ(MathHelper::GetClosest(Vector3(0.0f), points), Vector3(1, 0, 0));
    Vector3 none = MathHelper::GetClosest(Vector3(0.0f), std::vector<Vector3>{});
    // An empty list of points has no null to return, so the answer is infinite on all axes and
    // negative on x. Callers have to test for this before using the point.
    EXPECT_TRUE(std::isinf(none.x) && none.x < 0 && std::isinf(none.y) && std::isinf(none.z));
}

// ---------------------------------------------------------------- colliders

TEST_F(GeometryHelpersTest, RandomPointsInSphereAndBounds) {
    // The radius of 2 times the x scale of 0.5 gives 1, around the object's position (1, 2, 3).
    // The larger y and z scales and the collider's own centre must have no influence.
    GameObject* go = GameObject::Create("Ball");
    go->GetTransform()->SetPosition(Vector3(1, 2, 3));
    go->GetTransform()->SetLocalScale(Vector3(0.5f, 4.0f, 4.0f));  // only x scales the radius
    auto* sphere = go->AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(2.0f);
    sphere->SetCenter(Vector3(50, 0, 0));  // not used
    float farthest = 0.0f;
    for (int i = 0; i < 500; ++i) {
        Vector3 p = ColliderExtension::RandomPointInSphere(sphere);
        farthest = std::max(farthest, glm::distance(p, Vector3(1, 2, 3)));
    }
    // The first check keeps all 500 points inside the radius. The second wants at least one beyond
    // 0.8, which would fail if the points bunched up near the middle.
    EXPECT_LE(farthest, 1.0f + 1e-5f);
    EXPECT_GT(farthest, 0.8f);
    EXPECT_EQ(ColliderExtension::RandomPointInSphere(nullptr), Vector3(0.0f));

    // The box is flat in y, so that axis has a range of zero and must give exactly 0.
    Engine::Bounds box = Engine::Bounds::FromMinMax(Vector3(-1, 0, 10), Vector3(1, 0, 20));
    // The starting values lie far outside the box, so the first point replaces them on all axes.
    Vector3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 500; ++i) {
        Vector3 p = ColliderExtension::RandomPointInBounds(box);
        EXPECT_TRUE(box.Contains(p));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Each of these margins is 5 percent of its axis. With 500 even draws, missing one is
    // practically impossible, while a helper that used only part of the range would fail.
    EXPECT_LT(lo.x, -0.9f);
    EXPECT_GT(hi.z, 19.5f);
    EXPECT_EQ(lo.y, 0.0f);
}

class CollisionHelperTest : public GeometryHelpersTest {
protected:
    // The box collider keeps its default size, so the tests change only position and angle.
    static GameObject* Crate(const char* name, const Vector3& position, const Vector3& euler = Vector3(0.0f)) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetEulerAngles(euler);
        go->AddComponent<Engine::BoxCollider>();
        return go;
    }
};

TEST_F(CollisionHelperTest, TargetWithoutColliderOrEmptyList) {
    GameObject* bare = GameObject::Create("Bare");
    // A target that is null or has no collider counts as intersecting, even with an empty list. A
    // caller looking for a free place thus treats such a target as not placeable, and only a
    // target with a collider can get false.
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(bare, {}));
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(nullptr, {}));
    GameObject* target = Crate("Target", Vector3(0.0f));
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, {}));
}

TEST_F(CollisionHelperTest, PenetrationAtCurrentPoses) {
    GameObject* target = Crate("Target", Vector3(0.0f));
    GameObject* apart = Crate("Apart", Vector3(1.2f, 0, 0));
    GameObject* bare = GameObject::Create("Bare");
    // The null entry, the target itself and the object without a collider must all be passed over.
    // Without the check for the target, an object in its own list would always hit itself.
    std::vector<GameObject*> list{nullptr, target, bare, apart};
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, list));
    // Turned 45 degrees, the neighbour's edge reaches into the target.
    apart->GetTransform()->SetEulerAngles(Vector3(0, 45, 0));
    // For boxes one unit wide, the target ends at x = 0.5. The turned neighbour reaches half its
    // diagonal, about 0.707, back from 1.2 to about 0.493, so the two overlap slightly.
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, list));
    // Objects at or beyond `distance` are not looked at.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, list, 1.2f));
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, list, 1.21f));
    // The target's own centre offset counts: moved away it no longer touches.
    target->GetComponent<Engine::BoxCollider>()->SetCenter(Vector3(-0.5f, 0, 0));
    // The target's box now ends at x = 0, well short of the neighbour's edge at about 0.493.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, list));
}

// A non-convex mesh is left out of the test, so the answer is false even though the shapes
// overlap, and the log line is the only sign of it.
TEST_F(CollisionHelperTest, NonConvexMeshIsSkippedWithALogLine) {
    GameObject* target = Crate("Target", Vector3(0.0f));
    GameObject* rock = GameObject::Create("Rock");
    auto mesh = std::make_shared<Engine::Mesh>();
    // Four corners and four triangles form a closed solid around the origin, where the target
    // stands, so an overlap is certain once the mesh is tested.
    mesh->vertices = {{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}};
    mesh->triangles = {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    auto* col = rock->AddComponent<Engine::MeshCollider>();
    col->SetSharedMesh(mesh);
    // Has to exist before the call, since it catches only what is logged during its lifetime.
    Engine::LogCapture log;
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, {rock}));
    EXPECT_TRUE(log.Contains("Overlapping will happen. Rock needs a convex mesh collider"));
    // Nothing but this flag changes between the two checks, so the new answer is due to it and not
    // to the poses.
    col->SetConvex(true);
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(target, {rock}));
}

// ---------------------------------------------------------------- hierarchy

class HierarchyTest : public GeometryHelpersTest {
protected:
    // Builds Root with the children A, B and C, then A1 under A and B1 under B. B is switched off,
    // which makes B1 inactive through its parent although its own flag is not touched.
    void SetUp() override {
        GeometryHelpersTest::SetUp();
        root = GameObject::Create("Root");
        for (const char* n : {"A", "B", "C"}) children.push_back(GameObject::Create(n, root->GetTransform()));
        grandChild = GameObject::Create("A1", children[0]->GetTransform());
        children[1]->SetActive(false);
        hiddenGrandChild = GameObject::Create("B1", children[1]->GetTransform());
    }
    GameObject* root = nullptr;
    // In order of creation: A, B, C. The tests address them by index, and index 1 is the inactive
    // one. The engine owns the objects.
    std::vector<GameObject*> children;
    GameObject* grandChild = nullptr;
    GameObject* hiddenGrandChild = nullptr;
};

// An empty component that serves only as something to look for.
class CanvasProbe : public Engine::Component {};

TEST_F(HierarchyTest, FirstLevelChildren) {
    auto names = [](const std::vector<Engine::Transform*>& ts) {
        std::vector<std::string> out;
        for (auto* t : ts) out.push_back(t->GetGameObject()->Name());
        return out;
    };
    EXPECT_EQ(names(TransformExtensions::GetFirstLevelChildren(root->GetTransform(), false)),
              (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(names(TransformExtensions::GetFirstLevelChildren(root->GetTransform(), true)),
              (std::vector<std::string>{"A", "B", "C"}));
    // With the root off, A and C are no longer active in the tree although their own flags are
    // still on, so the list is empty. The helper goes by the effective state.
    root->SetActive(false);
    EXPECT_TRUE(TransformExtensions::GetFirstLevelChildren(root->GetTransform(), false).empty());
}

TEST_F(HierarchyTest, SetLayerOnTreeHonoursInactiveObjects) {
    // With only a layer given, the change stops at the object itself and the children keep layer
    // 0.
    TransformExtensions::SetLayer(root, 4);
    EXPECT_EQ(root->Layer(), 4);
    EXPECT_EQ(children[0]->Layer(), 0);
    // The third argument includes inactive objects and the fourth goes down the tree. With false
    // and true, B is skipped and so is B1 beneath it.
    TransformExtensions::SetLayer(root, 6, false, true);
    EXPECT_EQ(grandChild->Layer(), 6);
    EXPECT_EQ(children[2]->Layer(), 6);
    EXPECT_EQ(children[1]->Layer(), 0);
    EXPECT_EQ(hiddenGrandChild->Layer(), 0);
    Engine::LayerMask::SetLayerName(9, "Characters");
    TransformExtensions::SetLayer(root, "Characters", true, true);
    EXPECT_EQ(children[1]->Layer(), 9);
    EXPECT_EQ(hiddenGrandChild->Layer(), 9);
    Engine::LogCapture log;
    TransformExtensions::SetLayer(root, "NoSuchLayer");
    // An unknown name logs one error and leaves the layer as it was; it does not fall back to 0.
    EXPECT_EQ(root->Layer(), 9);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
}

TEST_F(HierarchyTest, DisableAndDestroyChildren) {
    TransformExtensions::DisableAllChildren(root->GetTransform());
    for (GameObject* c : children) EXPECT_FALSE(c->ActiveSelf());
    // Only the direct children are switched off. A1 is hidden through A, but its own flag stays
    // on, so it shows again when A does.
    EXPECT_TRUE(grandChild->ActiveSelf());
    // A checked reference, because the raw pointers in the list are no longer usable after the
    // step below. It turns false once the object is destroyed.
    Engine::Ref<GameObject> first = children[0];
    TransformExtensions::DestroyAllChildren(root->GetTransform());
    EXPECT_EQ(root->GetTransform()->ChildCount(), 3);  // at the end of the frame
    driver.Step();
    EXPECT_EQ(root->GetTransform()->ChildCount(), 0);
    EXPECT_FALSE(first);
    EXPECT_TRUE(root->IsAlive());
}

TEST_F(HierarchyTest, ComponentInSelfOrFirstParent) {
    auto* onRoot = root->AddComponent<CanvasProbe>();
    // The search starts at the object and goes up, so A1 finds the root's component by way of A.
    // Once A has one too, the nearer one wins.
    EXPECT_EQ(GetComponentInSelfOrFirstParent<CanvasProbe>(grandChild), onRoot);
    auto* onA = children[0]->AddComponent<CanvasProbe>();
    EXPECT_EQ(GetComponentInSelfOrFirstParent<CanvasProbe>(grandChild), onA);
    EXPECT_EQ(GetComponentInSelfOrFirstParent<CanvasProbe>(children[0]), onA);
    EXPECT_EQ(GetComponentInSelfOrFirstParent<Engine::Canvas>(grandChild), nullptr);
    // A null object gives null and may be passed without a check.
    EXPECT_EQ(GetComponentInSelfOrFirstParent<CanvasProbe>(nullptr), nullptr);
}

// ---------------------------------------------------------------- canvas

TEST_F(GeometryHelpersTest, CanvasPositions) {
    Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Engine::Canvas>();
    // The canvas has a different size and shape from the screen, so mixing up the two scales would
    // give wrong numbers.
    canvas->SetRectSize(Vector2(800, 600));
    // Canvas positions are measured from the centre: (0.75 - 0.5) * 800 = 200 and (0.25 - 0.5) *
    // 600 = -150. The z of 9 is dropped.
    ExpectNear(CanvasPositioningExtensions::ViewportToCanvasPosition(canvas, Vector3(0.75f, 0.25f, 9.0f)),
               Vector3(200, -150, 0));
    ExpectNear(CanvasPositioningExtensions::ViewportToCanvasPosition(canvas, Vector3(0.5f, 0.5f, 0.0f)),
               Vector3(0.0f));
    // 500 of 1000 pixels is the middle, so x is 0; 1500 of 2000 is 0.75, so y is 0.25 * 600 = 150.
    ExpectNear(CanvasPositioningExtensions::ScreenToCanvasPosition(canvas, Vector3(500, 1500, 3)), Vector3(0, 150, 0));

    // No camera yet: the conversion from the world has nothing to project with.
    EXPECT_EQ(CanvasPositioningExtensions::WorldToCanvasPosition(canvas, Vector3(0, 0, 10)), Vector3(0.0f));
    GameObject* eye = GameObject::Create("Eye");
    // The tag is what makes this the main camera, which the conversion uses when no camera is
    // passed.
    eye->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    auto* camera = eye->AddComponent<Engine::Camera>();
    // With 90 degrees and an aspect of 1, the view at depth 10 reaches 10 units to each side. A
    // point 5 to the right is therefore at 0.75 of the view's width.
    camera->SetFieldOfView(90.0f);
    camera->SetAspect(1.0f);
    ExpectNear(CanvasPositioningExtensions::WorldToCanvasPosition(canvas, Vector3(0, 0, 10)), Vector3(0.0f));
    // With a 90 degree view, (5, -5) at depth 10 is halfway to the right and bottom edges.
    ExpectNear(CanvasPositioningExtensions::WorldToCanvasPosition(canvas, Vector3(5, -5, 10)), Vector3(200, -150, 0));
    // A camera passed in takes the place of the main one. It stands straight in front of the
    // point, so the point falls on the centre whatever its field of view.
    auto* other = GameObject::Create("Other")->AddComponent<Engine::Camera>();
    other->GetTransform()->SetPosition(Vector3(5, -5, 0));
    ExpectNear(CanvasPositioningExtensions::WorldToCanvasPosition(canvas, Vector3(5, -5, 10), other), Vector3(0.0f));
}

TEST_F(GeometryHelpersTest, RandomVisibleWorldPointTakesTheGivenDepth) {
    // Without a main camera the point is the origin at the depth asked for, not an error.
    EXPECT_EQ(CanvasPositioningExtensions::GetRandomVisableWorldPoint(4.0f), Vector3(0, 0, 4));
    GameObject* eye = GameObject::Create("Eye");
    eye->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    auto* camera = eye->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    // The size is half the view's height, so the view reaches 5 up and down and, with an aspect of
    // 2, 10 to each side of the camera.
    camera->SetOrthographicSize(5.0f);
    camera->SetAspect(2.0f);
    eye->GetTransform()->SetPosition(Vector3(3, 4, -10));
    for (int i = 0; i < 100; ++i) {
        Vector3 p = CanvasPositioningExtensions::GetRandomVisableWorldPoint(7.0f);
        // The depth is used as the world z itself and is not measured from the camera, which
        // stands at z = -10.
        EXPECT_EQ(p.z, 7.0f);
        // The limits are the camera's x of 3 plus or minus 10 and its y of 4 plus or minus 5, with
        // a little room for float rounding at the edges.
        EXPECT_GE(p.x, 3.0f - 10.0f - 1e-4f);
        EXPECT_LE(p.x, 3.0f + 10.0f + 1e-4f);
        EXPECT_GE(p.y, 4.0f - 5.0f - 1e-4f);
        EXPECT_LE(p.y, 4.0f + 5.0f + 1e-4f);
    }
}

}  // namespace
