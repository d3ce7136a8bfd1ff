/*
 * Checks the rotation helpers and the transform hierarchy against poses worked out by hand. The
 * first tests fix the axis convention and the order of the Euler turns; the later ones rely on
 * both when they combine parent and child poses. Rotations are mostly compared by what they do to
 * the forward and up vectors, since several sets of angles can describe one rotation.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class TransformTest : public TestSupport::EngineTest {};

// Compares each component on its own, with a default tolerance meant for float rounding.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, EulerAnglesFollowLeftHandedYUpConvention) {
    // Yaw 90 turns forward (+Z) to the right (+X); pitch 90 looks down; roll 90 turns up to the left.
    ExpectNear(Math::Euler(0, 90, 0) * Math::FORWARD, Vector3(1, 0, 0));
    // The signs follow from the left-handed axes: a positive pitch tips forward down, and a
    // positive roll tips up towards -X.
    ExpectNear(Math::Euler(90, 0, 0) * Math::FORWARD, Vector3(0, -1, 0));
    ExpectNear(Math::Euler(0, 0, 90) * Math::UP, Vector3(-1, 0, 0));
    // Z first, then X, then Y.
    Quaternion composed = Math::AngleAxis(30, Math::UP) * Math::AngleAxis(20, Math::RIGHT) *
                          Math::AngleAxis(10, Math::FORWARD);
    // Euler takes x, y, z, so 20, 30, 10 match the turns about right, up and forward. In the
    // product the rightmost factor acts on a vector first, which puts the roll before the pitch
    // and the yaw last.
    EXPECT_NEAR(Math::Angle(Math::Euler(20, 30, 10), composed), 0.0f, 0.05f);
}

TEST_F(TransformTest, EulerAnglesRoundTripInto0To360) {
    const std::vector<Vector3> cases = {{10, 20, 30}, {350, 100, 5}, {45, 270, 180}, {0, 0, 0}, {300, 0, 359}};
    for (const auto& e : cases) {
        SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
        Vector3 back = Math::EulerAngles(Math::Euler(e));
        // Forward and up together pin down a rotation completely, so these two checks hold even if
        // other angles come back than went in.
        ExpectNear(Math::Euler(back) * Math::FORWARD, Math::Euler(e) * Math::FORWARD);
        ExpectNear(Math::Euler(back) * Math::UP, Math::Euler(e) * Math::UP);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Away from the pole the same three angles must come back, not just an equal rotation.
    ExpectNear(Math::EulerAngles(Math::Euler(10, 20, 30)), Vector3(10, 20, 30), 1e-3f);
}

// Near and at the pole the angles still name the rotation they came from;
// exactly at the pole yaw and roll share an axis and yaw takes the combined turn.
TEST_F(TransformTest, EulerAnglesAtThePole) {
    struct Case {
        Vector3 in;
        Vector3 expected;
    };
    // At pitch 90 the roll is taken off the yaw, 30 - 20 = 10; at -90 it is added, 30 + 20 = 50.
    // Past the pole the pitch folds back and both other angles gain 180: 90.5, 30, 20 becomes
    // 89.5, 210, 200. Negative pitches are reported with 360 added, so -89.5 reads 270.5.
    const std::vector<Case> cases = {
        {{89.5f, 0, 0}, {89.5f, 0, 0}},
        {{89.5f, 0, 180}, {89.5f, 0, 180}},
        {{89.5f, 30, 20}, {89.5f, 30, 20}},
        {{90, 0, 0}, {90, 0, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{90.5f, 0, 0}, {89.5f, 180, 180}},
        {{90.5f, 30, 20}, {89.5f, 210, 200}},
        {{-89.5f, 0, 0}, {270.5f, 0, 0}},
        {{-89.5f, 40, 10}, {270.5f, 40, 10}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{-90.5f, 0, 0}, {270.5f, 180, 180}},
        {{-90.5f, 30, 20}, {270.5f, 210, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vector3 back = Math::EulerAngles(Math::Euler(c.in));
        // This compares plain numbers without wrapping, so an angle of 359.999 would not pass for
        // an expected 0.
        ExpectNear(back, c.expected, 2e-3f);
        ExpectNear(Math::Euler(back) * Math::FORWARD, Math::Euler(c.in) * Math::FORWARD);
        ExpectNear(Math::Euler(back) * Math::UP, Math::Euler(c.in) * Math::UP);
    }
}

TEST_F(TransformTest, WorldPoseComposesParents) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->GetTransform());
    Transform* p = parent->GetTransform();
    Transform* c = child->GetTransform();
    p->SetPosition(Vector3(10, 0, 0));
    p->SetEulerAngles(Vector3(0, 90, 0));
    p->SetLocalScale(Vector3(2));
    c->SetLocalPosition(Vector3(0, 0, 1));
    // Scale, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), the yaw turns it to (2,
    // 0, 0), and the parent's position makes it (12, 0, 0).
    ExpectNear(c->Position(), Vector3(12, 0, 0));
    ExpectNear(c->Forward(), Vector3(1, 0, 0));
    ExpectNear(c->LossyScale(), Vector3(2));
    c->SetPosition(Vector3(10, 0, -4));
    // The same steps undone: the offset (0, 0, -4) turns back to (4, 0, 0) and halves to (2, 0,
    // 0).
    ExpectNear(c->LocalPosition(), Vector3(2, 0, 0));
    ExpectNear(p->InverseTransformPoint(p->TransformPoint(Vector3(1, 2, 3))), Vector3(1, 2, 3));
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
    GameObject* parent = GameObject::Create("P");
    parent->GetTransform()->SetPosition(Vector3(5, 0, 0));
    parent->GetTransform()->SetEulerAngles(Vector3(0, 180, 0));
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->GetTransform()->SetPosition(Vector3(1, 2, 3));
    b->GetTransform()->SetPosition(Vector3(1, 2, 3));
    // With true the world pose stays and the local one is recomputed; with false the local values
    // stay and the object moves in the world.
    a->GetTransform()->SetParent(parent->GetTransform(), true);
    b->GetTransform()->SetParent(parent->GetTransform(), false);
    ExpectNear(a->GetTransform()->Position(), Vector3(1, 2, 3));
    ExpectNear(b->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    // The parent's half turn makes (1, 2, 3) into (-1, 2, -3), and adding (5, 0, 0) gives (4, 2,
    // -3).
    ExpectNear(b->GetTransform()->Position(), Vector3(4, 2, -3));
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 2);
    EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 0);
    b->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(parent->GetTransform()->GetChild(0), b->GetTransform());
    EXPECT_EQ(a->GetTransform()->Root(), parent->GetTransform());
}

TEST_F(TransformTest, LookRotationAndAngles) {
    Quaternion q = Math::LookRotation(Vector3(1, 0, 1));
    ExpectNear(q * Math::FORWARD, glm::normalize(Vector3(1, 0, 1)));
    ExpectNear(q * Math::UP, Vector3(0, 1, 0));
    // The third argument is the axis that decides the sign: forward to right is positive about up,
    // like a positive yaw, and swapping the two vectors negates it.
    EXPECT_NEAR(Math::SignedAngle(Math::FORWARD, Math::RIGHT, Math::UP), 90.0f, 1e-3f);
    EXPECT_NEAR(Math::SignedAngle(Math::RIGHT, Math::FORWARD, Math::UP), -90.0f, 1e-3f);
    GameObject* go = GameObject::Create("L");
    go->GetTransform()->LookAt(Vector3(0, 0, -5));
    ExpectNear(go->GetTransform()->Forward(), Vector3(0, 0, -1));
}

}  // namespace
