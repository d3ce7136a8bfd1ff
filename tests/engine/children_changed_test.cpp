// The children-changed callback: a child created under an object, moved to
// or from it, or destroyed tells the object's awake components, once each;
// inactive objects and objects still loading hear nothing.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/frame_driver.h"

namespace {

using namespace Engine;

class ChildrenCounter : public Component {
public:
    int changes = 0;

protected:
    void OnTransformChildrenChanged() override { ++changes; }
};

class ChildrenChangedTest : public TestSupport::EngineTest {};

TEST_F(ChildrenChangedTest, AddingMovingAndDestroyingChildrenTellTheParentOnly) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* countA = a->AddComponent<ChildrenCounter>();
    auto* countB = b->AddComponent<ChildrenCounter>();
    GameObject* child = GameObject::Create("Child", a->GetTransform());
    EXPECT_EQ(countA->changes, 1);
    auto* countChild = child->AddComponent<ChildrenCounter>();
    GameObject::Create("Grandchild", child->GetTransform());
    EXPECT_EQ(countChild->changes, 1);
    EXPECT_EQ(countA->changes, 1);  // only the direct parent hears

    child->GetTransform()->SetParent(b->GetTransform());
    EXPECT_EQ(countA->changes, 2);
    EXPECT_EQ(countB->changes, 1);

    Destroy(child);
    EXPECT_EQ(countB->changes, 1);  // at the end of the frame
    driver.Step();
    EXPECT_EQ(countB->changes, 2);
    EXPECT_EQ(countA->changes, 2);
}

TEST_F(ChildrenChangedTest, AnInactiveParentHearsNothing) {
    GameObject* a = GameObject::Create("A");
    auto* count = a->AddComponent<ChildrenCounter>();
    a->SetActive(false);
    GameObject::Create("Child", a->GetTransform());
    EXPECT_EQ(count->changes, 0);
}

}  // namespace
