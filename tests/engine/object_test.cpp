/*
 * Checks the object model: typed references, component and object lookup, scene loads, hierarchy
 * changes and copying of object trees. Each test builds a small tree through the fixture, changes
 * one thing such as activity, parent or scene, and reads the result back through the public
 * lookups. References are taken before a destroy or a load, because what they answer afterwards is
 * the point of the check. Messages are counted by a LogCapture that has to be alive while the
 * logging call runs, and enable and disable callbacks are read from a shared journal.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/engine/recorder.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class ObjectTest : public TestSupport::EngineTest {};

// A two-level hierarchy plus an unrelated sibling, so a lookup by Base has to accept Derived while
// a lookup by Other has to fail.
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};

TEST_F(ObjectTest, RefsCompareConvertAndCast) {
    GameObject* go = GameObject::Create("A");
    Derived* d = go->AddComponent<Derived>();
    Ref<Derived> rd = d;
    Ref<Base> rb = rd;
    Ref<Component> rc = rb;
    EXPECT_EQ(rb, rd);
    // The cast works on the object's real type, not on the static type of the reference: rc is a
    // Ref<Component>, yet As<Derived> gives back the same pointer and As<Other> gives null.
    EXPECT_EQ(rc.As<Derived>().Get(), d);
    EXPECT_EQ(rc.As<Other>(), nullptr);
    Ref<Base> none;
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(none);
    // Destroying the object also ends its component, so references of all three static types must
    // read as null at once, and casting a dead reference gives null as well.
    DestroyImmediate(go);
    EXPECT_EQ(rd, nullptr);
    EXPECT_EQ(rb.Get(), nullptr);
    EXPECT_EQ(rc.As<Derived>(), nullptr);
}

TEST_F(ObjectTest, GetComponentFindsDerivedTypesInOrder) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root->GetTransform());
    GameObject* b = GameObject::Create("B", root->GetTransform());
    GameObject* deep = GameObject::Create("Deep", a->GetTransform());
    Base* base = root->AddComponent<Base>();
    Derived* inB = b->AddComponent<Derived>();
    Derived* inDeep = deep->AddComponent<Derived>();
    EXPECT_EQ(root->GetComponent<Base>(), base);
    EXPECT_EQ(root->GetComponent<Derived>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(), inDeep);  // depth first: A's subtree before B
    // Making A inactive hides Deep, its child, from default searches. The Base count then drops to
    // 2, root's own and B's, while passing true brings back Deep's and makes 3.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(), inB);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(true), inDeep);
    EXPECT_EQ(root->GetComponentsInChildren<Base>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 3u);
    // The search upward starts at the object itself, so Deep finds its own component. A has none
    // and climbs to Root.
    EXPECT_EQ(deep->GetComponentInParent<Base>(), inDeep);
    EXPECT_EQ(a->GetComponentInParent<Base>(), base);
    EXPECT_EQ(root->GetComponents<Base>().size(), 1u);
}

TEST_F(ObjectTest, FindObjectOfTypeAnswersFirstActiveEnabledAcrossScenes) {
    GameObject* first = GameObject::Create("First");
    Derived* disabled = first->AddComponent<Derived>();
    disabled->SetEnabled(false);
    GameObject* inactive = GameObject::Create("Inactive");
    inactive->AddComponent<Derived>();
    inactive->SetActive(false);
    // From here on new objects go into the second scene, so the search has to pass the disabled
    // and the inactive candidate of the first scene before it reaches live.
    Scene extra = Runtime::Instance().CreateScene("Extra");
    Runtime::Instance().SetActiveScene(extra);
    GameObject* later = GameObject::Create("Later");
    Derived* live = later->AddComponent<Derived>();
    GameObject* persistent = GameObject::Create("Kept");
    Derived* kept = persistent->AddComponent<Derived>();
    DontDestroyOnLoad(persistent);
    EXPECT_EQ(FindObjectOfType<Base>(), live);
    // Passing true accepts a disabled component, and the first object created then wins.
    EXPECT_EQ(FindObjectOfType<Derived>(true), disabled);
    EXPECT_EQ(FindObjectOfType<Other>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<Base>(), (std::vector<Base*>{live, kept}));
    DestroyImmediate(later);
    EXPECT_EQ(FindObjectOfType<Base>(), kept);
}

TEST_F(ObjectTest, DontDestroyOnLoadKeepsObjectAcrossSingleLoad) {
    GameObject* kept = GameObject::Create("Kept");
    GameObject* child = GameObject::Create("Child", kept->GetTransform());
    // The object that is not kept is the control: its reference must turn null in the same load
    // that the kept one survives.
    GameObject* lost = GameObject::Create("Lost");
    Ref<GameObject> keptRef = kept, lostRef = lost;
    {
        LogCapture log;
        DontDestroyOnLoad(child);  // only roots can be kept
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
    DontDestroyOnLoad(kept);
    EXPECT_TRUE(kept->IsPersistent());
    // Being kept spreads down the tree: only the root was passed in, yet the child reports it too.
    EXPECT_TRUE(child->IsPersistent());
    EXPECT_FALSE(lost->IsPersistent());
    Scene loaded = SceneManager::LoadSceneFromJson("Next", nlohmann::json::parse(R"({"objects":[{"name":"N"}]})"));
    EXPECT_TRUE(loaded.IsValid());
    EXPECT_NE(keptRef, nullptr);
    EXPECT_EQ(lostRef, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene(), loaded);
    EXPECT_EQ(SceneManager::SceneCount(), 1);
}

TEST_F(ObjectTest, FindByNamePathAndTag) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root->GetTransform());
    GameObject* b = GameObject::Create("B", a->GetTransform());
    b->SetTag("Player");
    EXPECT_EQ(GameObject::Find("B"), b);
    EXPECT_EQ(GameObject::Find("Root/A/B"), b);
    EXPECT_EQ(GameObject::FindWithTag("Player"), b);
    EXPECT_EQ(root->GetTransform()->Find("A/B"), b->GetTransform());
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

TEST_F(ObjectTest, TypeNameIsFullDottedName) {
    EXPECT_EQ(TypeName<Engine::GameObject>(), "Engine.GameObject");
    EXPECT_EQ(TypeName<Engine::Detail::WaitRequest>(), "Engine.Detail.WaitRequest");
    EXPECT_EQ(TypeName<int>(), "int");
    // A search from the end limited to position 0 is a prefix test. The rest of the name, such as
    // the allocator argument, may be spelled differently by each compiler.
    EXPECT_EQ(TypeName<std::vector<int>>().rfind("std.vector<int", 0), 0u);
    // Feeds in signature text directly, so both bracket forms are checked whatever compiler builds
    // the test. The type must end at the semicolon in the first form and at the closing bracket in
    // the second.
    EXPECT_EQ(Detail::DottedTypeName("R Engine::Detail::RawTypeSignature() [with T = SVCore::Utils::CoroutineHelper; "
                                     "std::string_view = std::basic_string_view<char>]"),
              "SVCore.Utils.CoroutineHelper");
    EXPECT_EQ(Detail::DottedTypeName("auto RawTypeSignature() [T = A::B<C::D>]"), "A.B<C.D>");
}

TEST_F(ObjectTest, ReparentingUpdatesActivityAndOwnership) {
    // The journal is shared between tests, so it is emptied before the last entry is relied on.
    EngineTests::Journal().clear();
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("Go");
    go->AddComponent<EngineTests::Recorder>("G");
    // Go stays active itself. Only its new parent is inactive, and that alone has to trigger the
    // disable callback.
    go->GetTransform()->SetParent(off->GetTransform());
    EXPECT_FALSE(go->ActiveInHierarchy());
    EXPECT_EQ(EngineTests::Journal().back(), "G.OnDisable");
    {
        LogCapture log;
        off->GetTransform()->SetParent(go->GetTransform());  // a cycle is refused
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    go->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(go->ActiveInHierarchy());
    EXPECT_EQ(EngineTests::Journal().back(), "G.OnEnable");
    // Go left Off before Off was destroyed, so it must survive. Had the old parent kept it as a
    // child, the reference would now be null.
    Ref<GameObject> ref = go;
    DestroyImmediate(off);
    EXPECT_NE(ref, nullptr);
}

// Carries one plain value and two pointers, which lets the copy test tell copied data from
// remapped references.
class Linked : public Component {
public:
    int value = 0;
    GameObject* target = nullptr;
    Linked* partner = nullptr;
    int awakes = 0;

protected:
    void Awake() override { ++awakes; }
    // Runs on the copy, whose pointers still aim at the original's objects. Map swaps those inside
    // the copied tree for their counterparts and hands back others unchanged, as the outside
    // target shows.
    void OnCloned(const CloneMap& map) override {
        target = map.Map(target);
        partner = map.Map(partner);
    }
};

// The unique_ptr member deletes the copy constructor, which makes this a component that cannot be
// copied.
struct NotCopyable : Component {
    std::unique_ptr<int> owned;
};

TEST_F(ObjectTest, InstantiateOfAnObjectCopiesTreeAndRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = GameObject::Create("Template");
    original->SetTag("Popup");
    original->GetTransform()->SetLocalPosition(Vector3(1, 2, 3));
    GameObject* child = GameObject::Create("Child", original->GetTransform());
    child->SetActive(false);
    Linked* top = original->AddComponent<Linked>();
    Linked* inner = child->AddComponent<Linked>();
    top->value = 7;
    top->target = child;
    top->partner = inner;
    inner->target = outside;
    original->AddComponent<NotCopyable>();
    LogCapture log;
    GameObject* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);  // the uncopyable component is left out
    EXPECT_EQ(copy->Name(), "Template");
    EXPECT_EQ(copy->Tag(), "Popup");
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    Linked* copyTop = copy->GetComponent<Linked>();
    ASSERT_NE(copyTop, nullptr);
    EXPECT_NE(copyTop, top);
    EXPECT_NE(copyTop->InstanceId(), top->InstanceId());
    EXPECT_EQ(copyTop->value, 7);
    GameObject* copyChild = copy->GetTransform()->GetChild(0)->GetGameObject();
    EXPECT_FALSE(copyChild->ActiveSelf());
    EXPECT_EQ(copyTop->target, copyChild);
    EXPECT_EQ(copyTop->partner, copyChild->GetComponent<Linked>());
    EXPECT_EQ(copyChild->GetComponent<Linked>()->target, outside);  // outside the tree: kept
    EXPECT_EQ(copyTop->awakes, 2);  // copied from the awake original, then its own Awake
    EXPECT_EQ(copyChild->GetComponent<Linked>()->awakes, 0);  // inactive: not awoken yet
    // The copy must not depend on the original, so it has to outlive it.
    DestroyImmediate(original);
    EXPECT_TRUE(copy->IsAlive());
}

}  // namespace
