// Physics fixed step against a bare Bullet world holding the same bodies,
// interleaved in one process: 200 static boxes (a floor of crates) and 5
// dynamic boxes falling onto them and coming to rest. Both worlds run the
// same number of steps from the same start, and the bare world does what the
// engine must: it keeps its bodies awake (the engine's bodies never sleep; a
// sleeping body skips the solver and the integration), reads the moving
// bodies' poses back after every step (the engine writes them to their
// Transforms), and leaves the bounding boxes of static objects that never
// move alone (as the engine does). Before measuring, both must move the
// bodies alike, falling and at rest, and the bare world's bodies must still
// be awake at the end of a run.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "bench/bench_ratio.h"

namespace {

constexpr float STEP = 0.02f;
constexpr int STATIC_BOXES = 200;
constexpr int BODIES = 5;
// Compared while the bodies fall and when they have come to rest.
constexpr float TOLERANCE = 1e-3f;
constexpr int COMPARED_STEPS = 30;
// The moving bodies' drag, set on both sides.
constexpr float DRAG = 0.0f;
constexpr float ANGULAR_DRAG = 0.05f;
// Steps of one measured run: 30 s of simulated time, mostly at rest.
constexpr int STEPS_PER_RUN = 1500;
constexpr int RUNS = 75;

Engine::Vector3 StaticPosition(int i) { return Engine::Vector3(float(i % 20) * 1.5f, 0.0f, float(i / 20) * 1.5f); }
Engine::Vector3 BodyPosition(int i) { return Engine::Vector3(3.0f + float(i) * 2.0f, 4.0f + float(i), 3.0f); }

std::vector<Engine::Rigidbody*> s_ours;

void BuildOurs() {
    Engine::Runtime::Reset();
    s_ours.clear();
    for (int i = 0; i < STATIC_BOXES; ++i) {
        auto* go = Engine::GameObject::Create("Crate");
        go->GetTransform()->SetPosition(StaticPosition(i));
        go->AddComponent<Engine::BoxCollider>();
    }
    for (int i = 0; i < BODIES; ++i) {
        auto* go = Engine::GameObject::Create("Body");
        go->GetTransform()->SetPosition(BodyPosition(i));
        go->AddComponent<Engine::BoxCollider>();
        auto* rb = go->AddComponent<Engine::Rigidbody>();
        rb->SetDrag(DRAG);
        rb->SetAngularDrag(ANGULAR_DRAG);
        s_ours.push_back(rb);
    }
    Engine::PhysicsWorld::Instance().SyncTransforms();
}

// The same bodies in a bare Bullet world.
struct Bare {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Bare() {
        world.setGravity(btVector3(0, Engine::PhysicsWorld::DEFAULT_GRAVITY_Y, 0));
        // Static boxes that never move keep their bounding boxes: Bullet
        // updates only the moving bodies' boxes each step.
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < STATIC_BOXES; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&box);
            Engine::Vector3 p = StaticPosition(i);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            o->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get());
            statics.push_back(std::move(o));
        }
        btVector3 inertia;
        box.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < BODIES; ++i) {
            Engine::Vector3 p = BodyPosition(i);
            motions.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, motions.back().get(), &box, inertia);
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->setDamping(1.0f - std::exp(-DRAG), 1.0f - std::exp(-ANGULAR_DRAG));
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
        }
    }
    ~Bare() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
    void Step() {
        world.stepSimulation(STEP, 0, STEP);
        // Read the poses back, as a game would.
        for (auto& b : bodies) {
            const btTransform& pose = b->getWorldTransform();
            btVector3 origin = pose.getOrigin();
            btQuaternion rotation = pose.getRotation();
            benchmark::DoNotOptimize(origin);
            benchmark::DoNotOptimize(rotation);
        }
    }
    bool AllAwake() const {
        return std::all_of(bodies.begin(), bodies.end(), [](const auto& b) { return b->isActive(); });
    }
};

std::unique_ptr<Bare> s_bare;

void Ours(benchmark::State& state) {
    BuildOurs();
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Instance();
    for (auto _ : state) world.FixedStep(STEP);
}

void Peer(benchmark::State& state) {
    s_bare = std::make_unique<Bare>();
    for (auto _ : state) s_bare->Step();
    s_bare.reset();
}

// Whether every body of ours stands where the bare world's does.
bool SamePlaces(const Bare& bare, const char* when) {
    for (int i = 0; i < BODIES; ++i) {
        Engine::Vector3 a = s_ours[static_cast<size_t>(i)]->GetTransform()->Position();
        btVector3 b = bare.bodies[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
        if (std::abs(a.x - b.x()) > TOLERANCE || std::abs(a.y - b.y()) > TOLERANCE || std::abs(a.z - b.z()) > TOLERANCE) {
            std::fprintf(stderr, "%s: body %d at (%g, %g, %g), bare Bullet (%g, %g, %g)\n", when, i, a.x, a.y, a.z,
                         b.x(), b.y(), b.z());
            return false;
        }
    }
    return true;
}

// From the same start, the bodies fall alike, come to rest in the same
// places, and the bare world's bodies are still awake at the end of a run.
bool SameWork() {
    BuildOurs();
    Bare bare;
    for (int i = 0; i < STEPS_PER_RUN; ++i) {
        Engine::PhysicsWorld::Instance().FixedStep(STEP);
        bare.Step();
        if (i + 1 == COMPARED_STEPS && !SamePlaces(bare, "falling")) return false;
    }
    if (!SamePlaces(bare, "at rest")) return false;
    if (!bare.AllAwake()) {
        std::fprintf(stderr, "the bare world's bodies fell asleep\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchRatio::Require(SameWork(), "physics step and bare Bullet world did not move the bodies alike");
    // A run is short (tens of milliseconds) and must start from the same
    // state, so there are more of them than the frame's default.
    benchmark::RegisterBenchmark("physics_step", Ours)->Iterations(STEPS_PER_RUN)->Repetitions(RUNS);
    benchmark::RegisterBenchmark("bare_bullet", Peer)->Iterations(STEPS_PER_RUN)->Repetitions(RUNS);
    const std::string work = "physics fixed step, " + std::to_string(STATIC_BOXES) + " static boxes and " +
                             std::to_string(BODIES) + " moving bodies";
    const int status = BenchRatio::Main(argc, argv, {{work, "bare Bullet world", "physics_step", "bare_bullet"}});
    Engine::Runtime::Reset();
    return status;
}
