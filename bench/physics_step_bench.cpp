// Physics fixed step against a bare Bullet world holding the same bodies,
// interleaved in one process: 200 static boxes (a floor of crates) and 5
// dynamic boxes falling onto them. Both worlds step the same number of
// times from the same start and must end with the bodies in the same place.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "bench/collecting_reporter.h"

namespace {

constexpr float STEP = 0.02f;
constexpr int STATIC_BOXES = 200;
constexpr int BODIES = 5;
// Compared while the bodies fall, before contact solving can part them by float noise.
constexpr float TOLERANCE = 1e-3f;
constexpr int COMPARED_STEPS = 30;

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
        for (auto& b : bodies) benchmark::DoNotOptimize(b->getWorldTransform().getOrigin());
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

// After the same steps from the same start, the bodies are in the same place.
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
    return true;
}

using HeistBench::CollectingReporter;

}  // namespace

int main(int argc, char** argv) {
    if (!SameWork()) {
        std::fprintf(stderr, "physics step and bare Bullet world did not move the bodies alike\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    constexpr int ROUNDS = 7;
    for (int round = 0; round < ROUNDS; ++round) {
        benchmark::RegisterBenchmark("physics_step", Ours)->MinTime(0.05);
        benchmark::RegisterBenchmark("bare_bullet", Peer)->MinTime(0.05);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.Median("physics_step/min_time:0.050");
    const double peer = reporter.Median("bare_bullet/min_time:0.050");
    std::printf("RATIO\tphysics fixed step, %d static boxes and %d moving bodies\tbare Bullet world\t%.2f\n",
                STATIC_BOXES, BODIES, peer > 0 ? ours / peer : 0.0);
    Engine::Runtime::Reset();
    return 0;
}
