// Physics fixed step against a bare Bullet world holding the same bodies,
// interleaved in one process: 200 static boxes (a floor of crates) and 5
// dynamic boxes falling onto them and coming to rest. Both worlds run the
// same number of steps from the same start; the bare world reads the
// moving bodies' poses back after every step, as the engine writes them to
// their Transforms, and keeps its bodies awake, as the engine's bodies never
// sleep (a sleeping body would skip the solver and the integration).
// Before measuring, both must move the bodies alike and the bare world's
// bodies must still be awake at the end of a measured run.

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
// Compared while the bodies fall, before contact solving can part them by float noise.
constexpr float TOLERANCE = 1e-3f;
constexpr int COMPARED_STEPS = 30;
// Steps of one measured run: 30 s of simulated time, mostly at rest.
constexpr int STEPS_PER_RUN = 1500;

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
        s_ours.push_back(go->AddComponent<Engine::Rigidbody>());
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
        for (int i = 0; i < STATIC_BOXES; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&box);
            Engine::Vector3 p = StaticPosition(i);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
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

// After the same steps from the same start, the bodies are in the same
// place; after a whole run the bare world's bodies are still awake.
bool SameWork() {
    BuildOurs();
    Bare bare;
    for (int i = 0; i < COMPARED_STEPS; ++i) {
        Engine::PhysicsWorld::Instance().FixedStep(STEP);
        bare.Step();
    }
    for (int i = 0; i < BODIES; ++i) {
        Engine::Vector3 a = s_ours[static_cast<size_t>(i)]->GetTransform()->Position();
        btVector3 b = bare.bodies[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
        if (std::abs(a.x - b.x()) > TOLERANCE || std::abs(a.y - b.y()) > TOLERANCE || std::abs(a.z - b.z()) > TOLERANCE) {
            std::fprintf(stderr, "body %d at (%g, %g, %g), bare Bullet (%g, %g, %g)\n", i, a.x, a.y, a.z, b.x(), b.y(),
                         b.z());
            return false;
        }
    }
    for (int i = COMPARED_STEPS; i < STEPS_PER_RUN; ++i) bare.Step();
    if (!bare.AllAwake()) {
        std::fprintf(stderr, "the bare world's bodies fell asleep\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchRatio::Require(SameWork(), "physics step and bare Bullet world did not move the bodies alike");
    benchmark::RegisterBenchmark("physics_step", Ours)->Iterations(STEPS_PER_RUN);
    benchmark::RegisterBenchmark("bare_bullet", Peer)->Iterations(STEPS_PER_RUN);
    const std::string work = "physics fixed step, " + std::to_string(STATIC_BOXES) + " static boxes and " +
                             std::to_string(BODIES) + " moving bodies";
    const int status = BenchRatio::Main(argc, argv, {{work, "bare Bullet world", "physics_step", "bare_bullet"}});
    Engine::Runtime::Reset();
    return status;
}
