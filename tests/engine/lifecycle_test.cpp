/*
 * Pins down when the engine calls a component's callbacks, and in which order, from Awake to
 * OnDestroy. Components write their callbacks to one shared journal, the driver steps frames by
 * hand, and the tests compare the journal with the expected sequence. Many tests clear the journal
 * once their objects are set up, so that the entries left belong to the step under test. A test
 * that resets the runtime has to install the driver again before it goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "tests/engine/recorder.h"
#include "tests/support/frame_driver.h"
#include "platform/reset_hooks.h"

using namespace Engine;
using EngineTests::Journal;
using EngineTests::JournalWithout;
using EngineTests::Recorder;
using Strings = std::vector<std::string>;

namespace {

class LifecycleTest : public TestSupport::EngineTest {
protected:
    // The journal is shared between tests, so it is emptied here to keep an earlier test's entries
    // out of the exact comparisons.
    void SetUp() override {
        EngineTest::SetUp();
        Journal().clear();
    }
};

TEST_F(LifecycleTest, AddComponentAwakesAtOnceAndStartsBeforeFirstUpdate) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("A");
    // Both callbacks have run by the time AddComponent returns; Start waits for the first frame.
    EXPECT_EQ(Journal(), (Strings{"A.Awake", "A.OnEnable"}));
    driver.Step(2);
    // Two frames give one Start but two pairs of Update and LateUpdate. Fixed updates are left out
    // because their number follows elapsed time, not the number of frames.
    EXPECT_EQ(JournalWithout("Fixed"), (Strings{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
                                                "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->GetTransform());
    parent->SetActive(false);
    // The child's own flag is still on; the inactive parent alone is enough to hold back Awake.
    auto* r = child->AddComponent<Recorder>("C");
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    driver.Step();
    EXPECT_EQ(r->updates, 0);
    // The postponed Awake runs inside this call, without waiting for a frame.
    parent->SetActive(true);
    EXPECT_EQ(Journal(), (Strings{"C.Awake", "C.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake happens once in a component's life, so the second activation adds just a disable and
    // an enable.
    EXPECT_EQ(Journal(), (Strings{"C.Awake", "C.OnEnable", "C.OnDisable", "C.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButGetsNoEnableStartOrUpdate) {
    GameObject* go = GameObject::Create("A");
    // Disabled before its object is activated: Awake runs, OnEnable does not.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>("A");
    r->SetEnabled(false);
    go->SetActive(true);
    driver.Step(2);
    EXPECT_EQ(Journal(), (Strings{"A.Awake"}));
    EXPECT_FALSE(r->IsActiveAndEnabled());
    r->SetEnabled(true);
    driver.Step();
    // Start was held back through the two disabled frames and comes in the first frame after
    // enabling, ahead of that frame's Update.
    EXPECT_EQ(JournalWithout("Fixed"), (Strings{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderOrdersEveryPhaseThenCreationOrder) {
    GameObject* go = GameObject::Create("A");
    // The highest order is added first, so plain creation order would give a different result. The
    // two zeros tie, and creation order decides between them.
    go->AddComponent<Recorder>("late", 10);
    go->AddComponent<Recorder>("early", -5);
    go->AddComponent<Recorder>("mid1", 0);
    go->AddComponent<Recorder>("mid2", 0);
    Journal().clear();
    driver.Step();
    Strings updates;
    for (auto& e : Journal())
        if (e.ends_with(".Update")) updates.push_back(e);
    EXPECT_EQ(updates, (Strings{"early.Update", "mid1.Update", "mid2.Update", "late.Update"}));
}

TEST_F(LifecycleTest, JsonPrefabAwakesAllComponentsAfterFieldsInExecutionOrder) {
    // Register is given just a type and a name, so the label and the order have to come from a
    // default constructor.
    struct Late : Recorder {
        Late() : Recorder("late", 5) {}
    };
    struct Early : Recorder {
        Early() : Recorder("early", -5) {}
    };
    ComponentRegistry::Register<Late>("Test.Late");
    ComponentRegistry::Register<Early>("Test.Early");
    auto prefab = Prefab::FromJson(nlohmann::json::parse(R"({
        "name": "Root",
        "components": [{"type": "Test.Late"}],
        "children": [{"name": "Child", "components": [{"type": "Test.Early"}]}]
    })"));
    GameObject* root = Instantiate(*prefab);
    ASSERT_NE(root, nullptr);
    // The child's component, at -5, wakes before the root's, at 5. The whole tree must therefore
    // exist before the first Awake, and a component's OnEnable follows its own Awake directly.
    EXPECT_EQ(Journal(), (Strings{"early.Awake", "early.OnEnable", "late.Awake", "late.OnEnable"}));
    // The registrations are not tied to this test's objects, so both names are taken out again by
    // hand.
    ComponentRegistry::Unregister("Test.Late");
    ComponentRegistry::Unregister("Test.Early");
}

// Logs each phase of a frame, including routines, to check the frame order.
class PhaseProbe : public Component {
protected:
    void Start() override {
        Journal().push_back("Start");
        StartRoutine(FrameWaiter());
        StartRoutine(EndWaiter());
    }
    void FixedUpdate() override { Journal().push_back("FixedUpdate"); }
    void Update() override {
        Journal().push_back("Update");
        // Destroy merely asks; the object stays live, so LateUpdate and the end-of-frame routine
        // still run in this frame.
        if (destroySelfInUpdate) Destroy(GetGameObject());
    }
    void LateUpdate() override { Journal().push_back("LateUpdate"); }
    void OnDestroy() override { Journal().push_back("OnDestroy"); }

public:
    bool destroySelfInUpdate = false;

private:
    Routine FrameWaiter() {
        for (;;) {
            // The wait comes before the entry, so starting the routine logs nothing and the first
            // entry appears one frame later.
            co_await NextFrame();
            Journal().push_back("Routine");
        }
    }
    Routine EndWaiter() {
        for (;;) {
            co_await EndOfFrame();
            Journal().push_back("EndOfFrame");
        }
    }
};

// Does no animation; the entry shows where in the frame the runtime calls the system.
struct Animation : IAnimationSystem {
    void Animate(float) override { Journal().push_back("Animate"); }
};

struct Physics : IPhysicsWorld {
    void FixedStep(float) override { Journal().push_back("Physics"); }
};

TEST_F(LifecycleTest, FrameRunsPhasesInOrder) {
    Animation animation;
    Physics physics;
    Runtime::Instance().SetAnimationSystem(&animation);
    Runtime::Instance().SetPhysicsWorld(&physics);
    GameObject* go = GameObject::Create("Probe");
    go->AddComponent<PhaseProbe>();
    // A frame of 0.02 seconds holds one fixed step here, so FixedUpdate and Physics appear once,
    // in that order.
    driver.StepWith(0.02f);
    // Routines started in Start wait for the next frame; the end-of-frame one runs this frame.
    EXPECT_EQ(Journal(), (Strings{"Start", "FixedUpdate", "Physics", "Update", "Animate", "LateUpdate", "EndOfFrame"}));
    // Destroy asked for inside a frame (here by the probe's own Update) waits for the frame's end.
    Journal().clear();
    go->GetComponent<PhaseProbe>()->destroySelfInUpdate = true;
    driver.StepWith(0.02f);
    // Start is gone in the second frame, and the routine it left waiting resumes between Update
    // and Animate. OnDestroy comes after the end-of-frame routine.
    EXPECT_EQ(Journal(), (Strings{"FixedUpdate", "Physics", "Update", "Routine", "Animate", "LateUpdate",
                                  "EndOfFrame", "OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyBetweenFramesHappensBeforeTheNextFrameAndHandlesThenReadNull) {
    GameObject* go = GameObject::Create("A");
    GameObject* child = GameObject::Create("B", go->GetTransform());
    auto* ra = go->AddComponent<Recorder>("A");
    child->AddComponent<Recorder>("B");
    // Handles to the object, to its component and to a child's transform: destroying the parent
    // has to clear all three. The raw pointers must not be used after the step.
    Ref<GameObject> goRef = go;
    Ref<Recorder> compRef = ra;
    Ref<Transform> childTransform = child->GetTransform();
    driver.Step();
    Journal().clear();
    Destroy(go);
    EXPECT_TRUE(goRef != nullptr);  // still there until the next frame begins
    EXPECT_TRUE(Journal().empty());
    driver.Step();
    EXPECT_EQ(goRef, nullptr);
    EXPECT_EQ(compRef, nullptr);
    EXPECT_EQ(childTransform, nullptr);
    EXPECT_FALSE(static_cast<bool>(compRef));
    // Asked for between frames, it happened before the frame's first
    // callback: disabled and destroyed, parent first, no Update.
    EXPECT_EQ(Journal(), (Strings{"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}));
    // The child went with its parent and was not left behind as a new root.
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0);
}

// Notes the frame in which a one-frame wait resumes and whether the watched object is gone by
// then. The object is held by a Ref, which can still be compared with null after the object is
// destroyed.
class SeesAfterOneFrame : public Component {
public:
    Ref<GameObject> watched;
    // Stays at -1 if the routine did not resume, which keeps that failure apart from resuming in
    // the wrong frame.
    int resumedFrame = -1;
    bool goneAtResume = false;
    Routine WaitOneFrame() {
        co_await NextFrame();
        resumedFrame = static_cast<int>(Time::FrameCount());
        goneAtResume = watched == nullptr;
    }
};

class DestroysInAwake : public Component {
protected:
    // Asks for destruction while the object is still being created, so creation has to finish with
    // a destroy already pending.
    void Awake() override { Destroy(GetGameObject()); }
};

// "Wait one frame, destroyed objects are gone", wherever the Destroy came from.
TEST_F(LifecycleTest, DestroyOutsideAFrameIsDoneWhenAOneFrameWaitResumes) {
    ComponentRegistry::Register<DestroysInAwake>("DestroysInAwake");
    struct Case {
        const char* name;
        std::function<GameObject*()> doom;  // answers the object asked to be destroyed
    };
    const std::vector<Case> cases = {
        {"between frames", [] {
             GameObject* go = GameObject::Create("Doomed");
             Destroy(go);
             return go;
         }},
        {"by a creation hook of a scene loaded between frames", [] {
             // One object whose component asks for its destruction in Awake. Loading runs that
             // Awake, yet Find still returns the object because the destroy is only pending.
             nlohmann::json scene = {{"objects", {{{"name", "Doomed"}, {"components", {{{"type", "DestroysInAwake"}}}}}}}};
             SceneManager::LoadSceneFromJson("Boot", scene, LoadSceneMode::Additive);
             return GameObject::Find("Doomed");
         }},
        {"after pause and quit", [] {
             GameObject* go = GameObject::Create("Doomed");
             Runtime::Instance().Pause(true);
             Runtime::Instance().Quit();
             Destroy(go);
             return go;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the frame count again for each case and drops the objects, the pause and the quit
        // state of the case before.
        Runtime::Reset();
        driver.Install();
        driver.Step();
        auto* watcher = GameObject::Create("Watcher")->AddComponent<SeesAfterOneFrame>();
        GameObject* doomed = c.doom();
        ASSERT_NE(doomed, nullptr);
        watcher->watched = doomed;
        // The wait begins after the destroy was asked for; starting it earlier would not test the
        // order of the two.
        watcher->StartRoutine(watcher->WaitOneFrame());
        driver.Step();
        // One frame ran before the wait began, so the next one is frame 2.
        EXPECT_EQ(watcher->resumedFrame, 2);
        EXPECT_TRUE(watcher->goneAtResume);
    }
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsScaledTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    // Two steps of 0.25 add up to exactly 0.5 in binary floating point, so rounding cannot move
    // the due time. Reaching it is enough; it need not be passed.
    Destroy(go, 0.5f);
    driver.StepWith(0.25f);
    EXPECT_NE(ref, nullptr);
    driver.StepWith(0.25f);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateOfComponentKeepsObject) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>("A");
    Ref<Recorder> ref = r;
    // OnDisable and OnDestroy run inside the call, so the handle reads null on the next line, with
    // no frame in between.
    DestroyImmediate(r);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go->IsAlive());
    EXPECT_EQ(Journal(), (Strings{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
    driver.Step();  // the freed component is never called again
    EXPECT_EQ(Journal().size(), 4u);
}

TEST_F(LifecycleTest, NeverAwokenComponentGetsNoOnDestroy) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>("A");
    // OnDestroy pairs with Awake: a component that did not wake has nothing to take down, so the
    // journal stays empty.
    DestroyImmediate(go);
    EXPECT_TRUE(Journal().empty());
}

class SelfDestroyer : public Component {
protected:
    // Destroys the component while AddComponent is still working on it. The engine has to notice
    // this after Awake returns and before it calls OnEnable.
    void Awake() override { DestroyImmediate(this); }
    void OnEnable() override { Journal().push_back("enabled"); }
};

TEST_F(LifecycleTest, ComponentRemovedInItsAwakeGetsNoOnEnable) {
    GameObject* go = GameObject::Create("A");
    // AddComponent's result may already be gone when it returns, so it is read through a Ref here
    // and not dereferenced.
    Ref<SelfDestroyer> ref = go->AddComponent<SelfDestroyer>();
    EXPECT_EQ(ref, nullptr);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(go->IsAlive());
    driver.Step();
}

class Spawner : public Component {
public:
    Ref<Recorder> spawned;

protected:
    void Update() override {
        // The check on the handle limits this to one new component; without it another would be
        // added each frame.
        if (!spawned) spawned = GetGameObject()->AddComponent<Recorder>("S");
    }
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = GameObject::Create("A");
    auto* spawner = go->AddComponent<Spawner>();
    driver.Step();
    // Awake and OnEnable ran inside the spawner's Update. The new component gets no Start, Update
    // or LateUpdate in that same frame, although LateUpdate was still to come.
    EXPECT_EQ(JournalWithout("Fixed"), (Strings{"S.Awake", "S.OnEnable"}));
    EXPECT_EQ(spawner->spawned->updates, 0);
    driver.Step();
    EXPECT_EQ(spawner->spawned->updates, 1);
    EXPECT_EQ(JournalWithout("Fixed"), (Strings{"S.Awake", "S.OnEnable", "S.Start", "S.Update", "S.LateUpdate"}));
}

TEST_F(LifecycleTest, PauseAndQuitReachAwakeComponents) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("A");
    auto* disabled = go->AddComponent<Recorder>("D");
    // Pause and quit go by whether a component is awake, not by whether it is enabled, so this one
    // still hears them.
    disabled->SetEnabled(false);
    Journal().clear();
    Runtime::Instance().Pause(true);
    Runtime::Instance().Pause(false);
    Runtime::Instance().Quit();
    EXPECT_TRUE(Runtime::Instance().IsQuitting());
    EXPECT_EQ(Journal(), (Strings{"A.Pause", "D.Pause", "A.Resume", "D.Resume", "A.Quit", "D.Quit"}));
}

class Thrower : public Component {
protected:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
    LogCapture log;
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Thrower>();
    // Added after the thrower on the same object, so its Update is the one that would be lost if
    // the exception ended the walk.
    auto* r = go->AddComponent<Recorder>("A");
    driver.Step(2);
    EXPECT_EQ(r->updates, 2);
    // One entry for each of the two frames: a component that throws is not switched off and is
    // called again.
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "boom"));
}

// Changes that an earlier component's Update makes to a later one: the later
// one's Update runs in the same walk exactly when it is then live and started.
class Changer : public Component {
public:
    std::function<void()> change;

protected:
    void Update() override {
        // Empties the member before calling what it held, so the change is made once and later
        // frames do nothing.
        if (change) std::exchange(change, {})();
    }
};

TEST_F(LifecycleTest, ChangesDuringAPhaseReachLaterComponentsOfTheSameWalk) {
    struct Case {
        const char* name;
        bool startDisabled;
        std::function<void(Recorder*)> change;
        // Counts Updates of the later component in the frame of the change: 1 if it is still live,
        // enabled and started when the walk reaches it, otherwise 0.
        int updatesInThatFrame;
    };
    const Case cases[] = {
        {"disabled", false, [](Recorder* r) { r->SetEnabled(false); }, 0},
        {"enabled again", true, [](Recorder* r) { r->SetEnabled(true); }, 1},
        {"object deactivated", false, [](Recorder* r) { r->GetGameObject()->SetActive(false); }, 0},
        {"destroyed at once", false, [](Recorder* r) { DestroyImmediate(r); }, 0},
        {"destroyed at the end of the frame", false, [](Recorder* r) { Destroy(r); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        driver.Install();
        // Created before the recorder, so its Update comes first in the walk and the change is
        // made before the recorder's turn.
        auto* changer = GameObject::Create("First")->AddComponent<Changer>();
        auto* later = GameObject::Create("Later")->AddComponent<Recorder>("L");
        if (c.startDisabled) {
            // Without this frame the recorder would not have had its Start, and enabling it in the
            // middle of a walk would not give it an Update in that walk.
            driver.Step();  // started while enabled, then switched off
            later->SetEnabled(false);
        }
        driver.Step();
        changer->change = [&c, later] { c.change(later); };
        Journal().clear();
        driver.Step();
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "L.Update"), c.updatesInThatFrame);
    }
}

class Idle : public Component {};

TEST_F(LifecycleTest, ComponentsWithoutFrameCallbacksLeaveThePhasesButKeepTheirPlace) {
    // Between components that override Update, ones that do not are dropped
    // from the walk after their first frame; the order of the rest holds, and
    // one enabled later still gets its Start and Update in order.
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("A");
    for (int i = 0; i < 5; ++i) go->AddComponent<Idle>();
    auto* b = go->AddComponent<Recorder>("B");
    b->SetEnabled(false);
    go->AddComponent<Recorder>("C");
    // B is disabled throughout, so it still lacks its Start, while the idle components have had
    // frames enough to be dropped.
    driver.Step(3);
    Journal().clear();
    b->SetEnabled(true);
    driver.Step();
    // B's Start comes before even A's Update, because starts are done ahead of the update walk. B
    // then takes its place between A and C, not at the end.
    EXPECT_EQ(JournalWithout("Fixed"), (Strings{"B.OnEnable", "B.Start", "A.Update", "B.Update", "C.Update",
                                                "A.LateUpdate", "B.LateUpdate", "C.LateUpdate"}));
}

class ThrowsOnce : public Component {
public:
    int updates = 0;

protected:
    void Update() override {
        // Counts before throwing, so the failed call is included and two frames give 2.
        if (++updates == 1) throw std::runtime_error("first frame");
    }
};

TEST_F(LifecycleTest, ExceptionsFromSeveralComponentsEachSkipOnlyTheirOwnCall) {
    LogCapture log;
    std::vector<Recorder*> recorders;
    std::vector<ThrowsOnce*> throwers;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = GameObject::Create("O");
        throwers.push_back(go->AddComponent<ThrowsOnce>());
        recorders.push_back(go->AddComponent<Recorder>("R"));
    }
    driver.Step(2);
    for (auto* r : recorders) EXPECT_EQ(r->updates, 2);
    for (auto* t : throwers) EXPECT_EQ(t->updates, 2);
    // Three throwers fail once each. Their second frame is clean, so the count stays at 3 after
    // two steps.
    EXPECT_EQ(log.Count(LogLevel::Exception), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "Update: first frame"));
}

// A trigger callback that reports another contact (as a physics world may,
// from inside a report): the inner report reaches its receiver and the outer
// one still reaches the components after the one that caused it.
class Relay : public Component {
public:
    std::string label;
    GameObject* forwardTo = nullptr;

protected:
    void OnTriggerEnter(Ref<Collider> other) override {
        Journal().push_back(label + ".Enter");
        // Reports from inside a report, so the dispatches nest. The chain of receivers must not
        // lead back to an earlier object, or the nesting would not end.
        if (forwardTo) Runtime::Instance().DispatchTrigger(TriggerPhase::Enter, forwardTo, other);
    }
};

TEST_F(LifecycleTest, TriggerReportsNestInsideTriggerCallbacks) {
    GameObject* outer = GameObject::Create("Outer");
    GameObject* inner = GameObject::Create("Inner");
    GameObject* innermost = GameObject::Create("Innermost");
    auto* first = outer->AddComponent<Relay>();
    first->label = "O1";
    first->forwardTo = inner;
    outer->AddComponent<Relay>()->label = "O2";
    auto* middle = inner->AddComponent<Relay>();
    middle->label = "I1";
    middle->forwardTo = innermost;
    inner->AddComponent<Relay>()->label = "I2";
    innermost->AddComponent<Relay>()->label = "N1";
    Runtime::Instance().DispatchTrigger(TriggerPhase::Enter, outer, nullptr);
    // Depth first: O1 reports to Inner, whose I1 reports to Innermost. N1 finishes there, then I2
    // gets the rest of the inner report, and O2 the rest of the outer one.
    EXPECT_EQ(Journal(), (Strings{"O1.Enter", "I1.Enter", "N1.Enter", "I2.Enter", "O2.Enter"}));
    Journal().clear();
    Runtime::Instance().DispatchTrigger(TriggerPhase::Enter, outer, nullptr);  // the kept lists start empty again
    EXPECT_EQ(Journal(), (Strings{"O1.Enter", "I1.Enter", "N1.Enter", "I2.Enter", "O2.Enter"}));
}

TEST_F(LifecycleTest, ResetDestroysLiveObjectsWithCallbacksAndRunsHooks) {
    static int s_hookRuns = 0;
    static bool s_added = false;
    // The hook stays registered after the test ends, so a repeated run in the same process must
    // not add it twice. The counter is static because the hook can outlive the test body.
    if (!s_added) {
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, [] { ++s_hookRuns; });
        s_added = true;
    }
    // Other resets run the hook too, so the test compares with the count before its own reset.
    int before = s_hookRuns;
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("A");
    // Keeping an object across scene loads does not keep it across a reset: its callbacks are
    // expected below.
    DontDestroyOnLoad(go);
    Journal().clear();
    Runtime::Reset();
    driver.Install();
    EXPECT_EQ(Journal(), (Strings{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(s_hookRuns, before + 1);
    EXPECT_EQ(FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(Time::FrameCount(), 0);
}

// Makes one more root object when it goes, as teardown code sometimes does.
class SpawnsWhenDestroyed : public Recorder {
public:
    using Recorder::Recorder;

protected:
    void OnDestroy() override {
        Recorder::OnDestroy();
        // Adds a root while the reset is still destroying roots, so the teardown cannot rely on a
        // list taken once at its start.
        GameObject::Create("Spawned")->AddComponent<Recorder>("Spawned");
    }
};

TEST_F(LifecycleTest, ResetDestroysEveryRootOnceAndWhatItsCallbacksMake) {
    constexpr int ROOTS = 50;
    for (int i = 0; i < ROOTS; ++i) GameObject::Create("Root")->AddComponent<Recorder>("Root");
    GameObject::Create("Spawner")->AddComponent<SpawnsWhenDestroyed>("Spawner");
    Journal().clear();
    Runtime::Reset();
    driver.Install();
    const auto count = [](const std::string& entry) { return std::count(Journal().begin(), Journal().end(), entry); };
    // Exactly 50: fewer would mean that a root was skipped, more that one was destroyed twice.
    EXPECT_EQ(count("Root.OnDestroy"), ROOTS);
    EXPECT_EQ(count("Spawner.OnDestroy"), 1);
    // Made during the teardown, it is destroyed with the rest, callbacks included.
    EXPECT_EQ(count("Spawned.OnDisable"), 1);
    // The new object uses a plain Recorder, which makes nothing further when it goes, so the
    // teardown comes to an end.
    EXPECT_EQ(count("Spawned.OnDestroy"), 1);
    EXPECT_EQ(FindObjectOfType<Recorder>(true), nullptr);
}

}  // namespace
