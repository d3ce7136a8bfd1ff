/*
 * Checks collision shapes, spatial queries, body motion, trigger events and the life of the
 * physics world, mostly against values that can be worked out by hand. Fixture helpers create an
 * object, place it and add a collider. A test then either queries at once, relying on the
 * automatic transform sync, or advances the simulation through the frame driver in fixed steps and
 * reads transforms, velocities or event logs. Moves made by code reach the simulation at a sync or
 * a step, so the order of moving, stepping and checking matters. The last tests cover copying and
 * building physics objects from prefab data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

// Seconds per step: 50 steps make one simulated second, which is the basis of the expected
// distances and speeds below.
constexpr float STEP = 0.02f;

// Shared by the plain and the parameterized physics tests. The helpers return the collider, from
// which a test reaches its object or transform.
class PhysicsTest : public TestSupport::EngineTest {
protected:
    // Layer names set by one test must not reach the next, so they go back to their defaults
    // before the base class tears down.
    void TearDown() override {
        LayerMask::ResetNames();
        EngineTest::TearDown();
    }

    // The pose is set before the caller adds any component, so a collider starts out in its final
    // place.
    static GameObject* Object(const std::string& name, const Vector3& position, const Vector3& euler = Vector3(0.0f)) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetEulerAngles(euler);
        return go;
    }
    static BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.0f),
                            const Vector3& euler = Vector3(0.0f)) {
        auto* box = Object(name, position, euler)->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    static SphereCollider* Sphere(const std::string& name, const Vector3& position, float radius = 0.5f) {
        auto* s = Object(name, position)->AddComponent<SphereCollider>();
        s->SetRadius(radius);
        return s;
    }
    // Passes the current transform poses explicitly, so the answer follows a move without a step
    // in between.
    static std::optional<Penetration> Penetrate(Collider* a, Collider* b) {
        Transform* ta = a->GetTransform();
        Transform* tb = b->GetTransform();
        return Physics::ComputePenetration(a, ta->Position(), ta->Rotation(), b, tb->Position(), tb->Rotation());
    }
};

// Compares each axis by itself, so the tolerance bounds every component and not the length of the
// difference.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---------------------------------------------------------------- penetration

enum class Shape { Box, Sphere, Capsule };

// One row of the table: A stands at the origin and B at positionB. For a row that does not
// overlap, direction and distance are never read.
struct PenetrationCase {
    const char* name;
    Shape a;
    Vector3 eulerA;
    Shape b;
    Vector3 positionB;
    Vector3 eulerB;
    bool overlaps;
    Vector3 direction;  // way out for A
    float distance;
};

// Shapes keep their default sizes, and the distances in the table depend on those. The return
// after the switch is reached only by a value outside the enum.
Collider* MakeShape(Shape shape, const Vector3& position, const Vector3& euler) {
    GameObject* go = GameObject::Create("S");
    go->GetTransform()->SetPosition(position);
    go->GetTransform()->SetEulerAngles(euler);
    switch (shape) {
        case Shape::Box: return go->AddComponent<BoxCollider>();  // 1 x 1 x 1
        case Shape::Sphere: return go->AddComponent<SphereCollider>();  // radius 0.5
        case Shape::Capsule: return go->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, along Y
    }
    return nullptr;
}

class PenetrationTable : public PhysicsTest, public ::testing::WithParamInterface<PenetrationCase> {};

TEST_P(PenetrationTable, OverlapDirectionAndDistance) {
    const PenetrationCase& c = GetParam();
    Collider* a = MakeShape(c.a, Vector3(0.0f), c.eulerA);
    Collider* b = MakeShape(c.b, c.positionB, c.eulerB);
    auto p = Penetrate(a, b);
    // Compares presence first, as a fatal check: a wrong answer stops here, so the code below
    // never reads an empty optional.
    ASSERT_EQ(p.has_value(), c.overlaps) << c.name;
    if (!p) return;
    // The smallest expected depth is 0.0071, so the tolerance has to stay well under that to mean
    // anything.
    EXPECT_NEAR(p->distance, c.distance, 2e-3f) << c.name;
    ExpectNear(p->direction, c.direction, 2e-2f);
    // Moving A out by the answer separates the pair.
    a->GetTransform()->SetPosition(p->direction * (p->distance + 0.01f));
    // The extra 0.01 moves A past mere contact, so rounding in the reported depth cannot leave a
    // sliver of overlap.
    EXPECT_FALSE(Penetrate(a, b).has_value()) << c.name;
}

// Serves both as "no rotation" and as the unused direction of rows without overlap.
const Vector3 NONE(0.0f);
INSTANTIATE_TEST_SUITE_P(
    Shapes, PenetrationTable,
    ::testing::Values(
        PenetrationCase{"boxes side by side", Shape::Box, NONE, Shape::Box, {0.8f, 0, 0}, NONE, true, {-1, 0, 0}, 0.2f},
        PenetrationCase{"boxes apart", Shape::Box, NONE, Shape::Box, {1.2f, 0, 0}, NONE, false, NONE, 0},
        PenetrationCase{"boxes touching", Shape::Box, NONE, Shape::Box, {1.0f, 0, 0}, NONE, false, NONE, 0},
        // Turned 45 degrees about Y, B's edge reaches 1.2 - 0.7071 = 0.4929 < 0.5.
        PenetrationCase{"box turned about y", Shape::Box, NONE, Shape::Box, {1.2f, 0, 0}, {0, 45, 0}, true,
                        {-1, 0, 0}, 0.0071f},
        PenetrationCase{"box turned about z", Shape::Box, NONE, Shape::Box, {0, 1.2f, 0}, {0, 0, 45}, true,
                        {0, -1, 0}, 0.0071f},
        // A turned 45 degrees about X: its edge reaches z = 0.7071 toward B's face at 0.6.
        PenetrationCase{"turned box against box", Shape::Box, {45, 0, 0}, Shape::Box, {0, 0, 1.1f}, NONE, true,
                        {0, 0, -1}, 0.1071f},
        PenetrationCase{"spheres", Shape::Sphere, NONE, Shape::Sphere, {0, 0, 0.9f}, NONE, true, {0, 0, -1}, 0.1f},
        PenetrationCase{"spheres apart", Shape::Sphere, NONE, Shape::Sphere, {0.75f, 0.75f, 0}, NONE, false, NONE, 0},
        PenetrationCase{"capsule under box", Shape::Capsule, NONE, Shape::Box, {0, 1.3f, 0}, NONE, true, {0, -1, 0},
                        0.2f},
        // Lying along X (90 degrees about Z), the capsule reaches x = 1; upright it would miss.
        PenetrationCase{"capsule laid down", Shape::Capsule, {0, 0, 90}, Shape::Sphere, {1.4f, 0, 0}, NONE, true,
                        {-1, 0, 0}, 0.1f},
        PenetrationCase{"capsule upright misses", Shape::Capsule, NONE, Shape::Sphere, {1.4f, 0, 0}, NONE, false, NONE,
                        0}),
    [](const ::testing::TestParamInfo<PenetrationCase>& info) {
        // Test names may not contain spaces, so "boxes apart" becomes "boxes_apart". The names in
        // the table must stay distinct after this change, since gtest requires unique ones.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(PhysicsTest, CentreOffsetAndScaleFollowTheTransform) {
    // Turned 90 degrees about Y, local forward points along world +X.
    GameObject* go = Object("Offset", Vector3(0.0f), Vector3(0, 90, 0));
    auto* s = go->AddComponent<SphereCollider>();
    s->SetCenter(Vector3(0, 0, 2));
    ExpectNear(s->GetBounds().center, Vector3(2, 0, 0), 1e-4f);
    ExpectNear(s->GetBounds().Size(), Vector3(1.0f), 1e-4f);
    // The probe's centre is 0.8 from the sphere's centre at x = 2, less than the two radii of 0.5
    // together.
    SphereCollider* probe = Sphere("Probe", Vector3(2.8f, 0, 0));
    EXPECT_TRUE(Penetrate(s, probe).has_value());
    // Scale acts on the offset as well as on the radius. The probe at 2.8 is then 1.2 from the
    // centre, inside 1 + 0.5. Moved to 2.4 it is 1.6 away and clear.
    go->GetTransform()->SetLocalScale(Vector3(2.0f));  // centre at 4, radius 1
    ExpectNear(s->GetBounds().center, Vector3(4, 0, 0), 1e-4f);
    ExpectNear(s->GetBounds().Size(), Vector3(2.0f), 1e-4f);
    EXPECT_TRUE(Penetrate(s, probe).has_value());
    probe->GetTransform()->SetPosition(Vector3(2.4f, 0, 0));
    EXPECT_FALSE(Penetrate(s, probe).has_value());
}

TEST_F(PhysicsTest, BoundsOfTurnedBoxAndOfDisabledCollider) {
    // Turned 90 degrees about Z, the long side of 4 lies along Y, so the world bounds measure 1 x
    // 4 x 1.
    BoxCollider* box = Box("Long", Vector3(1, 2, 3), Vector3(4, 1, 1), Vector3(0, 0, 90));
    ExpectNear(box->GetBounds().center, Vector3(1, 2, 3), 1e-4f);
    ExpectNear(box->GetBounds().Size(), Vector3(1, 4, 1), 1e-3f);
    // A disabled collider reports bounds of zero size rather than its last ones.
    box->SetEnabled(false);
    EXPECT_EQ(box->GetBounds().Size(), Vector3(0.0f));
}

TEST_F(PhysicsTest, MeshColliderReportsConvexity) {
    // A tetrahedron with four corners and four faces, each face three indices into the vertex
    // list. Both colliders share this one mesh, so the convex flag has to belong to the collider
    // and not to the mesh.
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh->triangles = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};
    auto* a = Object("A", Vector3(0.0f))->AddComponent<MeshCollider>();
    a->SetSharedMesh(mesh);
    auto* b = Object("B", Vector3(0.2f, 0.2f, 0.2f))->AddComponent<MeshCollider>();
    b->SetSharedMesh(mesh);
    EXPECT_FALSE(a->IsConvex());
    // Two triangle meshes cannot be tested against each other.
    EXPECT_FALSE(Penetrate(a, b).has_value());
    b->SetConvex(true);
    EXPECT_TRUE(b->IsConvex());
    // One convex side is enough for an answer. Either argument order may give it, so the check
    // does not fix which one.
    EXPECT_TRUE(Penetrate(a, b).has_value() || Penetrate(b, a).has_value());
    SphereCollider* s = Sphere("S", Vector3(0.2f, 0.2f, 0.2f), 0.1f);
    EXPECT_TRUE(Penetrate(s, b).has_value());
    // The vertices run from 0 to 1 on each axis, and the object at 0.2 shifts them to 0.2 and 1.2.
    // The tolerance leaves room for a small margin around the hull.
    ExpectNear(b->GetBounds().Min(), Vector3(0.2f), 5e-3f);
    ExpectNear(b->GetBounds().Max(), Vector3(1.2f), 5e-3f);
}

// ---------------------------------------------------------------- layers

TEST_F(PhysicsTest, LayerNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Characters"), -1);
    // Valid layers are 0 to 31, one for each bit of a mask. Both ends just outside, 32 and -1, are
    // refused.
    EXPECT_TRUE(LayerMask::SetLayerName(9, "Characters"));
    EXPECT_TRUE(LayerMask::SetLayerName(31, "Glass"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "TooFar"));
    EXPECT_FALSE(LayerMask::SetLayerName(-1, "Negative"));
    EXPECT_EQ(LayerMask::NameToLayer("Characters"), 9);
    EXPECT_EQ(LayerMask::LayerToName(31), "Glass");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // Unknown names add no bit. The expected value is built unsigned because layer 31 takes the
    // sign bit, which makes the resulting int32_t mask negative.
    EXPECT_EQ(LayerMask::GetMask({"Characters", "Glass", "Unknown"}), static_cast<int32_t>((1u << 9) | (1u << 31)));
    EXPECT_TRUE(LayerMask(LayerMask::GetMask({"Glass"})).Contains(31));
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    // After the reset a custom name must be unknown again. The fixture's teardown relies on this.
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Characters"), -1);
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsTest, RaycastHonoursLayerMasksAndTriggers) {
    // Three boxes in a row along the ray: the trigger at 2, then Near at 5 and Far at 10, each on
    // its own terms of layer or trigger flag.
    BoxCollider* near = Box("Near", Vector3(0, 0, 5));
    near->GetGameObject()->SetLayer(8);
    BoxCollider* far = Box("Far", Vector3(0, 0, 10));
    far->GetGameObject()->SetLayer(9);
    BoxCollider* zone = Box("Zone", Vector3(0, 0, 2));
    zone->SetIsTrigger(true);

    // A mask of ~0 admits every layer, so only the trigger setting removes Zone. Near's front face
    // is at 5 - 0.5 = 4.5, and its normal points back at the origin of the ray.
    auto hit = Physics::Raycast(Vector3(0.0f), Math::FORWARD, 100.0f, ~0, QueryTriggerInteraction::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), near);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    ExpectNear(hit->point, Vector3(0, 0, 4.5f), 1e-3f);
    ExpectNear(hit->normal, Vector3(0, 0, -1), 1e-3f);

    // Only Far's layer is admitted, so the ray passes through Near although Near is closer.
    hit = Physics::Raycast(Vector3(0.0f), Math::FORWARD, 100.0f, 1 << 9);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), far);
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Math::FORWARD, 100.0f, 1 << 10));
    // The face is 4.5 away and the ray ends at 4.
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Math::FORWARD, 4.0f, 1 << 8));  // too short

    // Triggers are hit by default, unless asked otherwise.
    hit = Physics::Raycast(Vector3(0.0f), Math::FORWARD);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), zone);
    // Changes what a query does when it names no trigger mode of its own, so the same call now
    // passes through Zone.
    PhysicsWorld::Instance().SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::Raycast(Vector3(0.0f), Math::FORWARD)->GetCollider(), near);

    // The default mask leaves out "Ignore Raycast".
    near->GetGameObject()->SetLayer(LayerMask::IGNORE_RAYCAST_LAYER);
    EXPECT_EQ(Physics::Raycast(Vector3(0.0f), Math::FORWARD)->GetCollider(), far);

    // The explicit mode overrides the switch turned off above, and ~0 overrides the default mask
    // that hid Near. All three boxes are therefore found, and they are expected from nearest to
    // farthest.
    auto all = Physics::RaycastAll(Ray(Vector3(0.0f), Math::FORWARD), 100.0f, ~0, QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].GetCollider(), zone);
    EXPECT_EQ(all[1].GetCollider(), near);
    EXPECT_EQ(all[2].GetCollider(), far);
}

TEST_F(PhysicsTest, QueriesSeeMovedTurnedAndDisabledColliders) {
    // Spans x from -2 to 2 and is 0.2 thick, so a line at x = 1.5 crosses it only while it is
    // unturned.
    BoxCollider* wall = Box("Wall", Vector3(0, 0, 5), Vector3(4, 1, 0.2f));
    EXPECT_TRUE(Physics::Linecast(Vector3(1.5f, 0, 0), Vector3(1.5f, 0, 10)));
    // Turned 90 degrees about Y the wall lies along Z and no longer crosses x = 1.5.
    wall->GetTransform()->SetEulerAngles(Vector3(0, 90, 0));
    EXPECT_FALSE(Physics::Linecast(Vector3(1.5f, 0, 0), Vector3(1.5f, 0, 10)));
    auto hit = Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4));
    ASSERT_TRUE(hit);
    // After the turn the thickness lies along X, so the face met from the left is at -0.1. The
    // wall now covers z from 3 to 7, which includes the line's 4.
    EXPECT_NEAR(hit->point.x, -0.1f, 1e-3f);
    wall->GetTransform()->SetPosition(Vector3(0, 0, 20));
    EXPECT_FALSE(Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4)));
    wall->GetTransform()->SetPosition(Vector3(0, 0, 4));
    wall->SetEnabled(false);
    EXPECT_FALSE(Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4)));
    wall->SetEnabled(true);
    EXPECT_TRUE(Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4)));

    // Without the automatic sync, queries see the poses of the last step.
    PhysicsWorld::Instance().SetAutoSyncTransforms(false);
    // The wall was last synced at z = 4, so the query still finds it there until the next step
    // picks up the move.
    wall->GetTransform()->SetPosition(Vector3(0, 0, 20));
    EXPECT_TRUE(Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4)));
    driver.StepWith(STEP);
    EXPECT_FALSE(Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4)));
    wall->GetTransform()->SetPosition(Vector3(0, 0, 4));
    // An explicit sync does the same without advancing the simulation.
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Linecast(Vector3(-3, 0, 4), Vector3(3, 0, 4)));
}

TEST_F(PhysicsTest, SphereCastAndOverlapSphere) {
    BoxCollider* box = Box("Box", Vector3(0.8f, 0, 5));
    auto hit = Physics::SphereCast(Vector3(0.0f), 0.5f, Math::FORWARD, 20.0f);
    ASSERT_TRUE(hit);  // a ray along z would pass beside the box; the sphere touches it
    EXPECT_EQ(hit->GetCollider(), box);
    // It first touches the box's edge at x = 0.3, 0.4 before the face's z of 4.5.
    EXPECT_NEAR(hit->distance, 4.1f, 0.01f);
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Math::FORWARD, 20.0f));

    // A radius of 0.6 reaches z = 4.6, past the face at 4.5. The second sphere reaches only 3.4.
    // The last check repeats the first with a mask that leaves out the box's layer.
    auto found = Physics::OverlapSphere(Vector3(0.8f, 0, 4.0f), 0.6f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], box);
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0.8f, 0, 3.0f), 0.4f).empty());
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0.8f, 0, 4.0f), 0.6f, 1 << 3));
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, DynamicBodyFallsUnderGravityAndLandsOnTheFloor) {
    // The floor's top is at y = 0, so a ball of radius 0.5 comes to rest with its centre at 0.5.
    Box("Floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    SphereCollider* ball = Sphere("Ball", Vector3(0, 20, 0));
    auto* rb = ball->GetGameObject()->AddComponent<Rigidbody>();
    driver.StepWith(STEP, 50);  // 1 s of free fall
    // The exact fall is 4.905. Advancing in steps of 0.02 can miss this by about 9.81 * 0.02 / 2 =
    // 0.1, which the tolerance covers.
    EXPECT_NEAR(ball->GetTransform()->Position().y, 20.0f - 0.5f * 9.81f, 0.25f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f, 0.05f);
    // Falling 19.5 to the floor takes about 2 s. These 5 further seconds leave time to land and
    // settle.
    driver.StepWith(STEP, 250);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb->Velocity().y, 0.0f, 0.1f);
}

TEST_F(PhysicsTest, VelocityForcesAndGravitySwitch) {
    GameObject* go = Object("Body", Vector3(0.0f));
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    // Without gravity, the velocity changes only through what the test applies.
    rb->SetUseGravity(false);
    rb->SetVelocity(Vector3(1, 0, 0));
    // 50 steps of 0.02 s at speed 1 cover a distance of 1.
    driver.StepWith(STEP, 50);
    ExpectNear(go->GetTransform()->Position(), Vector3(1, 0, 0), 1e-3f);
    rb->SetVelocity(Vector3(0.0f));
    rb->SetMass(2.0f);
    rb->AddForce(Vector3(0, 0, 100));  // one step: dv = F / m * dt = 1
    driver.StepWith(STEP);
    EXPECT_NEAR(rb->Velocity().z, 1.0f, 1e-3f);
    // An impulse is divided by the mass but not multiplied by the step time: 4 / 2 = 2, on top of
    // the 1 already there. A result of 3 also shows that the earlier force acted for one step
    // only.
    rb->AddForce(Vector3(0, 0, 4), ForceMode::Impulse);  // dv = 2
    driver.StepWith(STEP);
    EXPECT_NEAR(rb->Velocity().z, 3.0f, 1e-3f);
    // This mode ignores the mass of 2 and takes the 3 off directly, which brings the body to rest.
    rb->AddForce(Vector3(0, 0, -3), ForceMode::VelocityChange);
    driver.StepWith(STEP);
    EXPECT_NEAR(rb->Velocity().z, 0.0f, 1e-3f);
    // Setting the Transform of a dynamic body teleports it.
    go->GetTransform()->SetPosition(Vector3(5, 5, 5));
    // The body is at rest by now, so the step must leave it where the transform put it.
    driver.StepWith(STEP);
    ExpectNear(go->GetTransform()->Position(), Vector3(5, 5, 5), 1e-3f);
}

// An angular impulse L about Y turns a body at L / I: I is read back from the
// turn rate. Colliders count with their own inertia, not their bounding box's.
TEST_F(PhysicsTest, BodiesTurnWithTheInertiaOfTheirCollidersShapes) {
    struct Case {
        const char* name;
        float mass;
        std::vector<Vector3> sphereCentres;  // radius 0.5 each
        float inertiaY;                      // about the body's origin
    };
    // With radius 0.5, one sphere gives 0.4 * 1 * 0.25 = 0.1, and an offset of 1 adds m * 1. In
    // the last row each sphere carries half the mass: 2 * (0.1 + 1) = 2.2.
    const std::vector<Case> cases = {
        {"one sphere: 2/5 m r^2", 1.0f, {Vector3(0.0f)}, 0.1f},
        {"heavier sphere", 4.0f, {Vector3(0.0f)}, 0.4f},
        {"sphere off the origin: plus m d^2", 1.0f, {Vector3(1, 0, 0)}, 1.1f},
        {"two spheres share the mass", 2.0f, {Vector3(1, 0, 0), Vector3(-1, 0, 0)}, 2.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = Object(c.name, Vector3(0, 50, 0));
        for (const Vector3& centre : c.sphereCentres) go->AddComponent<SphereCollider>()->SetCenter(centre);
        auto* rb = go->AddComponent<Rigidbody>();
        // Gravity and angular drag are both off, so the turn rate read below comes from the
        // impulse alone.
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0.0f);
        rb->SetMass(c.mass);
        driver.StepWith(STEP);
        rb->AddTorque(Vector3(0, 0.1f, 0), ForceMode::Impulse);
        driver.StepWith(STEP);
        // For the first row the rate is 0.1 / 0.1 = 1, for the last 0.1 / 2.2 = 0.045. The
        // tolerance is relative, 0.1 percent of each expected value, so small and large inertias
        // are held to the same standard.
        EXPECT_NEAR(0.1f / rb->AngularVelocity().y, c.inertiaY, 1e-3f * c.inertiaY);
        // The next case starts at the same spot. The step after Destroy clears this body away
        // first, so the two cannot collide.
        Destroy(go);
        driver.StepWith(STEP);
    }
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityMovesToTargetsAndPushes) {
    GameObject* pusher = Object("Pusher", Vector3(0.0f));
    pusher->AddComponent<BoxCollider>();
    auto* kinematic = pusher->AddComponent<Rigidbody>();
    kinematic->SetIsKinematic(true);
    // Ten steps would show a fall, so staying at zero proves gravity has no hold on it.
    driver.StepWith(STEP, 10);
    ExpectNear(pusher->GetTransform()->Position(), Vector3(0.0f), 1e-6f);

    kinematic->MovePosition(Vector3(0.5f, 0, 0));
    EXPECT_EQ(pusher->GetTransform()->Position(), Vector3(0.0f));  // applied by the next step
    driver.StepWith(STEP);
    ExpectNear(pusher->GetTransform()->Position(), Vector3(0.5f, 0, 0), 1e-6f);

    SphereCollider* ball = Sphere("Ball", Vector3(2.0f, 0, 0));
    auto* rb = ball->GetGameObject()->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // Each target is set from the position reached so far, and each needs a step before it counts.
    // The box goes from 0.5 to 0.5 + 50 * 0.05 = 3.
    for (int i = 0; i < 50; ++i) {
        kinematic->MovePosition(pusher->GetTransform()->Position() + Vector3(0.05f, 0, 0));
        driver.StepWith(STEP);
    }
    ExpectNear(pusher->GetTransform()->Position(), Vector3(3.0f, 0, 0), 1e-4f);
    // The box's front face ends at 3.5, so a ball touching it has its centre at 4. The bound of
    // 3.9 allows for slight overlap in the contact.
    EXPECT_GT(ball->GetTransform()->Position().x, 3.9f);  // pushed ahead of the box
}

TEST_F(PhysicsTest, ColliderOnChildMovesWithParentBody) {
    GameObject* root = Object("Root", Vector3(0, 5, 0));
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity(Vector3(0, 0, 1));
    GameObject* child = GameObject::Create("Child", root->GetTransform());
    child->GetTransform()->SetLocalPosition(Vector3(1, 0, 0));
    auto* box = child->AddComponent<BoxCollider>();
    // The collider finds the body on its parent as soon as it is added, without a step.
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    driver.StepWith(STEP, 50);
    // One second at speed 1 carries the root to z = 1, and the child keeps its local offset of 1
    // along X.
    ExpectNear(box->GetBounds().center, Vector3(1, 5, 1), 1e-3f);
    auto hit = Physics::Raycast(Vector3(1, 10, 1), Vector3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), box);
    // A hit names the child's collider but the parent's body.
    EXPECT_EQ(hit->GetRigidbody(), rb);
}

// Static colliders keep their place in the world between syncs: one moved by
// code must still stop (or stop stopping) a body.
TEST_F(PhysicsTest, MovedStaticColliderCarriesAndReleasesAFallingBody) {
    BoxCollider* floor = Box("Floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    BoxCollider* ball = Box("Ball", Vector3(0, 6, 0));
    ball->GetGameObject()->AddComponent<Rigidbody>();
    // Lets the box start falling, about 0.05 in 0.1 s, so it is still far above 2.5 when the floor
    // is moved under it.
    driver.StepWith(STEP, 5);
    floor->GetTransform()->SetPosition(Vector3(0, 2, 0));  // top at 2.5
    driver.StepWith(STEP, 150);
    // The floor's top at 2.5 plus the box's half height of 0.5.
    EXPECT_NEAR(ball->GetTransform()->Position().y, 3.0f, 0.05f);
    floor->GetTransform()->SetPosition(Vector3(100, 2, 0));
    // Half a second of free fall drops the box by about 1.2, from 3 to below 2. A floor left
    // behind in the simulation would hold it at 3.
    driver.StepWith(STEP, 25);
    EXPECT_LT(ball->GetTransform()->Position().y, 2.0f);
}

// A body of one collider collides with that collider's shape until an offset
// centre needs the compound, and back; both while it rests on the floor.
TEST_F(PhysicsTest, BodyColliderCentreMovedAtRunTimeMovesTheBodyShape) {
    // The floor's top is at y = 0, so the unit box placed at 0.5 starts in contact with it.
    Box("Floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    BoxCollider* box = Box("Body", Vector3(0, 0.5f, 0));
    auto* rb = box->GetGameObject()->AddComponent<Rigidbody>();
    driver.StepWith(STEP, 25);
    EXPECT_NEAR(rb->Position().y, 0.5f, 0.02f);
    box->SetCenter(Vector3(0, 1, 0));  // the body sinks until its collider rests on the floor
    driver.StepWith(STEP, 50);
    // The collider's centre rests at 0.5 and sits 1 above the body, which puts the body at -0.5.
    EXPECT_NEAR(rb->Position().y, -0.5f, 0.02f);
    auto hit = Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), box);
    // The collider's top is at y = 1, and 5 - 1 = 4. The ray must meet the shifted shape and still
    // name the same collider.
    EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
    box->SetCenter(Vector3(0.0f));
    // With the centre back at zero and the body at -0.5, the box would lie inside the floor.
    // Lifting the body before the next step avoids that.
    rb->GetTransform()->SetPosition(Vector3(0, 0.5f, 0));
    driver.StepWith(STEP, 25);
    EXPECT_NEAR(rb->Position().y, 0.5f, 0.02f);
    hit = Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), box);
    EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
}

// ---------------------------------------------------------------- triggers

class TriggerLog : public Component {
public:
    // Events in order of arrival as "kind:name", so one comparison checks kind, partner, count and
    // order together.
    std::vector<std::string> events;

protected:
    void OnTriggerEnter(Ref<Collider> other) override { Add("enter", other); }
    void OnTriggerStay(Ref<Collider> other) override { Add("stay", other); }
    void OnTriggerExit(Ref<Collider> other) override { Add("exit", other); }

private:
    // The reference may be null, in which case "none" is recorded instead of following it.
    void Add(const char* what, const Ref<Collider>& other) {
        events.push_back(std::string(what) + ":" + (other ? other->Name() : std::string("none")));
    }
};

using Strings = std::vector<std::string>;

TEST_F(PhysicsTest, TriggerEnterStayExitThroughFrames) {
    // The zone spans -1 to 1. The mover starts with its edge at -2.5, well outside.
    BoxCollider* zone = Box("Zone", Vector3(0, 0, 0), Vector3(2.0f));
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->GetGameObject()->AddComponent<TriggerLog>();
    SphereCollider* mover = Sphere("Mover", Vector3(-3, 0, 0));
    auto* rb = mover->GetGameObject()->AddComponent<Rigidbody>();
    // A kinematic body stays where the test puts it, so no fall disturbs the count of contacts.
    rb->SetIsKinematic(true);
    auto* moverLog = mover->GetGameObject()->AddComponent<TriggerLog>();

    driver.StepWith(STEP);
    EXPECT_TRUE(zoneLog->events.empty());
    // The mover's edge reaches -1.2 + 0.5 = -0.7, inside the zone. Three steps give one enter and
    // two stays, and of the two steps after leaving only the first reports anything.
    mover->GetTransform()->SetPosition(Vector3(-1.2f, 0, 0));  // overlaps the zone
    driver.StepWith(STEP, 3);
    mover->GetTransform()->SetPosition(Vector3(3, 0, 0));
    driver.StepWith(STEP, 2);
    EXPECT_EQ(zoneLog->events, (Strings{"enter:Mover", "stay:Mover", "stay:Mover", "exit:Mover"}));
    EXPECT_EQ(moverLog->events, (Strings{"enter:Zone", "stay:Zone", "stay:Zone", "exit:Zone"}));

    // Disabling a collider inside the zone ends the contact.
    zoneLog->events.clear();
    mover->GetTransform()->SetPosition(Vector3(0.0f));
    driver.StepWith(STEP);
    // The step after disabling sends exit and no further stay, although the transforms still
    // overlap.
    mover->SetEnabled(false);
    driver.StepWith(STEP);
    EXPECT_EQ(zoneLog->events, (Strings{"enter:Mover", "exit:Mover"}));

    // Destroying a collider inside the zone ends the contact too: the zone
    // hears the exit (a cover or crouch zone clears its flag on it).
    zoneLog->events.clear();
    mover->SetEnabled(true);
    driver.StepWith(STEP);
    Destroy(mover->GetGameObject());
    // Runs more steps than needed, so a repeated exit would show up in the list.
    driver.StepWith(STEP, 3);
    EXPECT_EQ(zoneLog->events, (Strings{"enter:Mover", "exit:Mover"}));
}

TEST_F(PhysicsTest, DestroyingTheTriggerSideSendsExitToTheBody) {
    BoxCollider* zone = Box("Zone", Vector3(0.0f), Vector3(2.0f));
    zone->SetIsTrigger(true);
    BoxCollider* mover = Box("Mover", Vector3(0.0f));
    mover->GetGameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* moverLog = mover->GetGameObject()->AddComponent<TriggerLog>();
    driver.StepWith(STEP, 2);
    EXPECT_EQ(moverLog->events, (Strings{"enter:Zone", "stay:Zone"}));
    moverLog->events.clear();
    DestroyImmediate(zone);  // the component alone, at once
    // The exit arrives during the destroy call itself, before any step. The two steps that follow
    // must not send it again.
    EXPECT_EQ(moverLog->events, (Strings{"exit:Zone"}));
    driver.StepWith(STEP, 2);
    EXPECT_EQ(moverLog->events, (Strings{"exit:Zone"}));
}

TEST_F(PhysicsTest, TriggersNeedABodyOnOneSideAndReachTheBodyObject) {
    BoxCollider* zone = Box("Zone", Vector3(0.0f), Vector3(2.0f));
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->GetGameObject()->AddComponent<TriggerLog>();
    // The crate covers x from 0 to 1 and lies inside the zone, so only the lack of a body on
    // either side keeps the log empty.
    Box("Crate", Vector3(0.5f, 0, 0));  // static: no contact reported
    driver.StepWith(STEP, 2);
    EXPECT_TRUE(zoneLog->events.empty());

    // A dynamic body whose collider sits on a child: the body's object hears it too.
    GameObject* player = Object("Player", Vector3(0, 5, 0));
    auto* bodyLog = player->AddComponent<TriggerLog>();
    // Added before the child and its collider, so the body has to pick up a shape that arrives
    // later.
    player->AddComponent<Rigidbody>();
    GameObject* feet = GameObject::Create("Feet", player->GetTransform());
    feet->AddComponent<SphereCollider>();
    auto* feetLog = feet->AddComponent<TriggerLog>();
    // The player falls from y = 5, and its feet touch once their centre drops below 1 + 0.5 = 1.5.
    // The limit of 200 makes a missing contact fail instead of looping on.
    ASSERT_TRUE(driver.RunUntil([&] { return !zoneLog->events.empty(); }, 200));
    EXPECT_EQ(zoneLog->events.front(), "enter:Feet");
    // The body's object and the child each hear of the contact, while the zone is told the
    // collider's name, Feet, and not the body's.
    EXPECT_EQ(bodyLog->events.front(), "enter:Zone");
    EXPECT_EQ(feetLog->events.front(), "enter:Zone");
}

// A trigger carried by a body meets static solids as well as static triggers;
// a pair of triggers is one contact, reported once per step to each side.
TEST_F(PhysicsTest, TriggerCarriedByABodyMeetsStaticCollidersAndTriggersOnce) {
    BoxCollider* crate = Box("Crate", Vector3(0.0f));
    auto* crateLog = crate->GetGameObject()->AddComponent<TriggerLog>();
    BoxCollider* zone = Box("Zone", Vector3(1, 0, 0));
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->GetGameObject()->AddComponent<TriggerLog>();
    // The sensor is both a trigger and the one object with a body, so every contact here depends
    // on it.
    SphereCollider* sensor = Sphere("Sensor", Vector3(0, 5, 0));
    sensor->SetIsTrigger(true);
    sensor->GetGameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* sensorLog = sensor->GetGameObject()->AddComponent<TriggerLog>();
    driver.StepWith(STEP);
    EXPECT_TRUE(sensorLog->events.empty());
    // The crate ends and the zone begins at x = 0.5. The sensor covers 0 to 1 and so meets both.
    sensor->GetTransform()->SetPosition(Vector3(0.5f, 0, 0));  // overlaps both
    driver.StepWith(STEP, 2);
    // The first step gives both enters and the second both stays. The comparison also fixes the
    // order within a step, Zone before Crate.
    EXPECT_EQ(sensorLog->events, (Strings{"enter:Zone", "enter:Crate", "stay:Zone", "stay:Crate"}));
    EXPECT_EQ(zoneLog->events, (Strings{"enter:Sensor", "stay:Sensor"}));
    EXPECT_EQ(crateLog->events, (Strings{"enter:Sensor", "stay:Sensor"}));
}

TEST_F(PhysicsTest, ResetGivesAFreshWorld) {
    // Instance creates the world when needed, and the Runtime must hand out that same one.
    PhysicsWorld* first = &PhysicsWorld::Instance();
    EXPECT_EQ(Runtime::Instance().PhysicsWorld(), first);
    Box("Left over", Vector3(0, 0, 5));
    // Both the leftover box and this odd gravity must be gone after the reset.
    PhysicsWorld::Instance().SetGravity(Vector3(0, -1, 0));
    Runtime::Reset();
    driver.Install();
    // Asking through Current or the Runtime does not create a world, so both stay null until
    // something uses physics.
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    EXPECT_EQ(Runtime::Instance().PhysicsWorld(), nullptr);
    // The ray would have hit the old box at z = 5, so a miss shows that the collider did not carry
    // over.
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Math::FORWARD));
    EXPECT_EQ(Physics::Gravity(), Vector3(0, PhysicsWorld::DEFAULT_GRAVITY_Y, 0));
    EXPECT_EQ(Runtime::Instance().PhysicsWorld(), PhysicsWorld::Current());
}

}  // namespace

namespace {

TEST_F(PhysicsTest, CopiedObjectGetsItsOwnColliderAndBody) {
    BoxCollider* box = Box("Crate", Vector3(0, 0, 5), Vector3(2.0f));
    box->SetIsTrigger(true);
    auto* rb = box->GetGameObject()->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    // Settings on collider and body are made before the copy, because the checks below expect them
    // to come across with it.
    GameObject* copy = Instantiate(box->GetGameObject());
    ASSERT_NE(copy, nullptr);
    auto* copyBox = copy->GetComponent<BoxCollider>();
    ASSERT_NE(copyBox, nullptr);
    ASSERT_NE(copy->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(copy->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_TRUE(copyBox->IsTrigger());
    EXPECT_EQ(copyBox->Size(), Vector3(2.0f));
    // The copy starts at the original's place. Moving it apart gives two distinct hits, at 5 - 1 =
    // 4 and 20 - 1 = 19, and shows that the copied collider follows its own transform.
    copy->GetTransform()->SetPosition(Vector3(0, 0, 20));
    auto hits = Physics::RaycastAll(Ray(Vector3(0.0f), Math::FORWARD), 100.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].GetCollider(), box);
    EXPECT_EQ(hits[1].GetCollider(), copyBox);
    Destroy(box->GetGameObject());
    // Destroying the original must remove only its own collider from the world. The copy stays as
    // the single hit.
    driver.StepWith(STEP);
    hits = Physics::RaycastAll(Ray(Vector3(0.0f), Math::FORWARD), 100.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].GetCollider(), copyBox);
}

}  // namespace

#include "engine/camera.h"
#include "engine/physics/physics_component_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_component_types.h"

namespace {

TEST_F(PhysicsTest, PrefabsCreatePhysicsCameraAndCanvasComponents) {
    // The prefab names its components by string, so these types are registered before the prefab
    // is read and built.
    RegisterPhysicsComponentTypes();
    RegisterUiComponentTypes();
    auto prefab = Prefab::FromJson(nlohmann::json::parse(R"({
        "name": "Room", "position": [0, 0, 5],
        "components": [
            {"type": "Engine.BoxCollider", "fields": {"size": [4, 1, 0.5], "center": [0, 0, 1]}},
            {"type": "Engine.Rigidbody", "fields": {"isKinematic": true, "mass": 3}}
        ],
        "children": [
            {"name": "Zone", "components": [{"type": "Engine.SphereCollider", "fields": {"radius": 2, "isTrigger": true}}]},
            {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Engine.Camera", "fields": {"fieldOfView": 40}}]},
            {"name": "UI", "components": [{"type": "Engine.Canvas", "fields": {"size": [1080, 1920], "sortingOrder": 3}}]},
            {"name": "Pill", "components": [{"type": "Engine.CapsuleCollider", "fields": {"direction": 2, "height": 3}}]}
        ]
    })"));
    GameObject* room = Instantiate(*prefab);
    ASSERT_NE(room, nullptr);
    auto* box = room->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), Vector3(4, 1, 0.5f));
    EXPECT_TRUE(room->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_FLOAT_EQ(room->GetComponent<Rigidbody>()->Mass(), 3.0f);
    // Children are looked up by name under the room, which also checks that the nested objects
    // were created under their parent.
    auto* zone = room->GetTransform()->Find("Zone")->GetGameObject()->GetComponent<SphereCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->IsTrigger());
    // Found through the "MainCamera" tag set in the data, not through the child's name.
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_FLOAT_EQ(Camera::Main()->FieldOfView(), 40.0f);
    auto* canvas = room->GetTransform()->Find("UI")->GetGameObject()->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->RectSize(), Vector2(1080, 1920));
    EXPECT_EQ(canvas->SortingOrder(), 3);
    auto* pill = room->GetTransform()->Find("Pill")->GetGameObject()->GetComponent<CapsuleCollider>();
    ASSERT_NE(pill, nullptr);
    // The number 2 in the data selects the Z axis.
    EXPECT_EQ(pill->Direction(), CapsuleCollider::Axis::Z);
    // The box sits 1 in front of its object, so its near face is at z 5.75.
    auto hit = Physics::Raycast(Vector3(1.5f, 0, 0), Math::FORWARD, 100.0f, ~0, QueryTriggerInteraction::Ignore);
    // The ray at x = 1.5 lies within the box's half width of 2. It also enters the Zone sphere of
    // radius 2 earlier, at about z = 3.7, so triggers have to be ignored to reach the box. The
    // near face is at 5 + 1 - 0.25 = 5.75.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetCollider(), box);
    EXPECT_NEAR(hit->distance, 5.75f, 1e-3f);
}

}  // namespace
