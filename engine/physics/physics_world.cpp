/*
 * Keeps a Bullet world in line with the engine's colliders and rigid bodies, steps it, and answers
 * ray, sweep, overlap and penetration questions. Registering a component creates an entry; Sync
 * later turns entries into Bullet objects, a collider becoming either a standalone static object
 * or a child of its body's compound. A fixed step syncs with velocities and forces, simulates,
 * writes the result back, syncs again and then reports trigger contacts. Sync takes a short path
 * while the count in WorldChanges stands still, so code that changes a collider must note it
 * there. An engine reset destroys the world.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/game_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "platform/reset_hooks.h"
#include "engine/world_changes.h"

namespace Engine {

namespace Detail {

// Stored as a Bullet object's user index, it tells which entry type the user pointer leads to, so
// it must be checked before casting that pointer. Bullet's own default index is -1, the same as
// KIND_NONE.
enum ObjectKind : int { KIND_NONE = -1, KIND_COLLIDER = 1, KIND_BODY = 2 };

struct BodyEntry;

// The world's record of one registered collider. Its place in Bullet is either `object` or a slot
// in the compound of `body`, and a change of role leaves the old place first. Entries are
// allocated one by one because the collider, the body entries and Bullet's user pointers hold
// their addresses, which must survive growth of the list.
struct ColliderEntry {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionObject> object;  // when not part of a body
    bool inWorld = false;
    bool objectTrigger = false;  // trigger flag the object was added with
    bool active = false;
    // Also set for triggers and non-convex meshes, which move with a body without being part of
    // its compound.
    Rigidbody* attached = nullptr;
    BodyEntry* body = nullptr;  // the body whose compound holds this collider
    btTransform pose;           // shape pose as of the last sync
    // Borrowed: the collider owns the shape and frees it when it builds another.
    btCollisionShape* shape = nullptr;  // the collider's shape as of the last sync
};

// The world's record of one rigid body. The order of `children` is the order of the compound's
// child shapes, so a child index reported by Bullet can be used directly in that list.
struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // Stands in while the body has no colliders, since a Bullet body needs some shape.
    btEmptyShape empty;
    std::vector<ColliderEntry*> children;  // as built into the compound
    std::vector<ColliderEntry*> wanted;    // as found by the current sync
    bool inWorld = false;
    bool rebuild = true;
    bool builtKinematic = false;
    bool hasLast = false;
    // The Transform's pose as last agreed with Bullet. A difference means that code moved the
    // object, and then the simulated pose of a dynamic body is overwritten.
    Vector3 lastPosition{0.0f};
    Quaternion lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Detail

using Detail::BodyEntry;
using Detail::ColliderEntry;
using Detail::FromBullet;
using Detail::ToBullet;

namespace {

// Overlaps shallower than this count as touching and are not reported.
constexpr float PENETRATION_EPSILON = 1e-5f;

// Null until Instance first needs a world, and null again after a reset.
std::unique_ptr<PhysicsWorld>& WorldSlot() {
    static std::unique_ptr<PhysicsWorld> s_world;
    return s_world;
}

// Every engine reset destroys the world; the next use starts a fresh one.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, [] { WorldSlot().reset(); });

// Solid volume of a collider shape, used to share a body's mass among its
// colliders; shapes of other kinds count as their bounding box.
btScalar ShapeVolume(const btCollisionShape& shape) {
    constexpr btScalar PI = SIMD_PI;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.0f / 3.0f * PI * r * r * r;
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8.0f * h.x() * h.y() * h.z();
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btScalar r = capsule.getRadius();
            // A cylinder plus two half spheres. With radius 0.5 and half height 0.5 this is 3.1416
            // * 0.25 * (1 + 0.667), about 1.309.
            return PI * r * r * (2.0f * capsule.getHalfHeight() + 4.0f / 3.0f * r);
        }
        default: {
            btVector3 lo, hi;
            shape.getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 size = hi - lo;
            return std::max(size.x(), 0.0f) * std::max(size.y(), 0.0f) * std::max(size.z(), 0.0f);
        }
    }
}

// Principal inertia of one collider about its own origin: the shape's own
// where Bullet gives one (a sphere's is 2/5 m r²), else its bounding box's.
btVector3 ShapeInertia(const btCollisionShape& shape, btScalar mass) {
    btVector3 inertia(0, 0, 0);
    // An empty shape, which a convex mesh collider without vertices gets, is not convex to Bullet
    // and goes through its bounding box below.
    if (shape.isConvex()) {
        shape.calculateLocalInertia(mass, inertia);
        return inertia;
    }
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 size = (hi - lo).absolute();
    return mass / 12.0f *
           btVector3(size.y() * size.y() + size.z() * size.z(), size.x() * size.x() + size.z() * size.z(),
                     size.x() * size.x() + size.y() * size.y());
}

// Inertia of a body about its origin: each collider's own inertia with its
// share of the mass by volume, turned into the body's axes and moved to the
// origin (parallel axes). Bullet's compound would take the box around all of
// them instead (0.167 m r² for a lone sphere where a solid sphere has 0.1).
// The body keeps a diagonal inertia, so of the tensor the diagonal is taken.
btVector3 BodyInertia(const btCompoundShape& compound, btScalar mass) {
    // The caller makes sure that there is at least one child, which the equal split below divides
    // by.
    const int n = compound.getNumChildShapes();
    std::vector<btScalar> volumes(static_cast<size_t>(n));
    btScalar total = 0.0f;
    for (int i = 0; i < n; ++i) total += volumes[static_cast<size_t>(i)] = ShapeVolume(*compound.getChildShape(i));
    btScalar tensor[3][3] = {};
    for (int i = 0; i < n; ++i) {
        // Volumes 1 and 3 with mass 8 give shares of 2 and 6. When no child has volume, the mass
        // is split equally instead of dividing by zero.
        btScalar share = total > 0.0f ? mass * volumes[static_cast<size_t>(i)] / total : mass / static_cast<btScalar>(n);
        const btTransform& pose = compound.getChildTransform(i);
        const btMatrix3x3& turn = pose.getBasis();
        // Scaling the columns of the rotation by the diagonal inertia and multiplying by the
        // transpose turns the inertia from the child's axes into the body's.
        btMatrix3x3 own = turn.scaled(ShapeInertia(*compound.getChildShape(i), share)) * turn.transpose();
        const btVector3& d = pose.getOrigin();
        // The parallel axis term: a share of 2 at offset (3, 0, 0) adds 2 * (9 - 9) = 0 about x
        // and 2 * 9 = 18 about y and z.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) tensor[r][c] += own[r][c] + share * ((r == c ? d.length2() : 0.0f) - d[r] * d[c]);
    }
    return btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
}

// Compares the origin and the three basis rows with a tolerance, on squared lengths to spare the
// roots. It absorbs the rounding of inverse times pose, so that a child resting against its body
// does not read as moved.
bool SameTransform(const btTransform& a, const btTransform& b) {
    const float e = 1e-6f;
    if ((a.getOrigin() - b.getOrigin()).length2() > e * e) return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > e * e) return false;
    return true;
}

bool IsBody(const btCollisionObject* o) { return o->getUserIndex() == Detail::KIND_BODY; }

// Broad-phase pairs that the simulation needs: something dynamic against a
// solid collider. Triggers are tested by the world itself.
struct PairFilter : btOverlapFilterCallback {
    // Once installed, this callback replaces Bullet's own group and mask test for overlapping
    // pairs, so what is rejected here gets no contacts in the simulation. Ray and sweep tests do
    // not come through it.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (!o0 || !o1) return false;
        if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
        if (!o0->hasContactResponse() || !o1->hasContactResponse()) return false;
        // A body without colliders carries the empty shape and has nothing to collide with.
        for (auto* o : {o0, o1})
            if (IsBody(o) && static_cast<BodyEntry*>(o->getUserPointer())->children.empty()) return false;
        return true;
    }
};

// Two instance ids with the smaller one first, so a pair has the same key whichever side found the
// other. Ids are not reused, so an old key cannot match a later collider.
struct PairKey {
    uint64_t a = 0;
    uint64_t b = 0;
    friend bool operator==(const PairKey&, const PairKey&) = default;
};

// A contact between a trigger, `a`, and another collider, `b`, which may itself be a trigger. The
// references may go dead while the pair is kept, so they are tested before use.
struct TriggerPair {
    PairKey key;
    Ref<Collider> a;
    Ref<Collider> b;
};

}  // namespace

// ---------------------------------------------------------------- Impl

struct PhysicsWorld::Impl {
    // The order of these members matters: the world is built with pointers to the four above it,
    // so they must be constructed before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<TriggerPair> triggerPairs;
    // A copy of the world's gravity for ApplyProps, which has no access to the outer object;
    // SetGravity updates both.
    Vector3 gravity{0.0f};

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Static objects get their boxes updated by the sync when they move.
        world.setForceUpdateAllAabbs(false);
    }
    // Bullet holds plain pointers to objects that the entries own. The entries are declared after
    // the world and so are destroyed before it, which is why the objects are taken out here.
    ~Impl() {
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->inWorld) world.removeCollisionObject(c->object.get());
    }

    // Finds the collider behind a Bullet hit. For a body the child index picks the collider; a
    // body that uses its lone collider's shape directly reports no index, so the single child is
    // the answer. With several children and no valid index the hit cannot be assigned and gives
    // null.
    static Collider* Resolve(const btCollisionObject* o, int childIndex) {
        if (!o) return nullptr;
        if (o->getUserIndex() == Detail::KIND_COLLIDER) return static_cast<ColliderEntry*>(o->getUserPointer())->collider;
        if (o->getUserIndex() == Detail::KIND_BODY) {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
                return b->children[static_cast<size_t>(childIndex)]->collider;
            if (b->children.size() == 1) return b->children.front()->collider;
        }
        return nullptr;
    }

    // Takes the body out of the world and empties its compound; the next
    // sync builds it again.
    void Dismantle(BodyEntry* b) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->rebuild = true;
        // The children stay registered but belong to no body until the next Build claims them.
        for (ColliderEntry* ch : b->children) ch->body = nullptr;
        b->children.clear();
        // Done before the compound is freed, and before a child can replace its shape, because the
        // body may point at either of them.
        if (b->body) b->body->setCollisionShape(&b->empty);
        b->compound.reset();
    }

    // Ends the membership in the world but keeps the Bullet object, which the sync reuses when the
    // collider comes back.
    void RemoveObject(ColliderEntry* e) {
        if (e->inWorld) world.removeCollisionObject(e->object.get());
        e->inWorld = false;
    }

    void ApplyProps(BodyEntry* b) {
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        rb->m_propsDirty = false;
        if (rb->m_kinematic) {
            // Zero mass means zero inverse mass to Bullet, so neither forces nor contacts move the
            // body.
            body->setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            // Without colliders the inertia stays zero, which Bullet turns into a zero inverse
            // inertia: such a body falls but does not turn under torque.
            if (b->compound && b->compound->getNumChildShapes() > 0) inertia = BodyInertia(*b->compound, rb->m_mass);
            body->setMassProps(rb->m_mass, inertia);
        }
        body->updateInertiaTensor();
        // Bullet multiplies velocity by (1 - damping) to the power of the time step, so this form
        // yields exp(-drag * time). A drag of 1 gives a damping of about 0.632 and leaves about 37
        // percent of the speed after one second.
        body->setDamping(1.0f - std::exp(-rb->m_drag), 1.0f - std::exp(-rb->m_angularDrag));
        uint32_t k = rb->m_constraints;
        // A factor of 0 cancels motion along or about that axis; 1 leaves it free.
        body->setLinearFactor(btVector3(k & FREEZE_POSITION_X ? 0.0f : 1.0f, k & FREEZE_POSITION_Y ? 0.0f : 1.0f,
                                        k & FREEZE_POSITION_Z ? 0.0f : 1.0f));
        body->setAngularFactor(btVector3(k & FREEZE_ROTATION_X ? 0.0f : 1.0f, k & FREEZE_ROTATION_Y ? 0.0f : 1.0f,
                                         k & FREEZE_ROTATION_Z ? 0.0f : 1.0f));
        // Gravity is held by each body, not by the Bullet world, so that useGravity can differ
        // between bodies. A change of gravity therefore has to reach the bodies through this
        // method.
        body->setGravity(rb->m_useGravity && !rb->m_kinematic ? ToBullet(gravity) : btVector3(0, 0, 0));
    }

    // The shape a body collides with: its one collider's own shape when that
    // sits at the body's pose (a compound costs a tree of children and a
    // child test per pair each step), else the compound of its colliders.
    static btCollisionShape* BodyShape(BodyEntry* b) {
        if (b->children.empty()) return &b->empty;
        // Here a ray hit carries no child index, which is what the single-child case in Resolve
        // answers.
        if (b->children.size() == 1 && SameTransform(b->compound->getChildTransform(0), btTransform::getIdentity()))
            return b->children.front()->shape;
        return b->compound.get();
    }

    // Gives a body in the world another shape: the pairs cached for the old
    // one (with their collision algorithms) are dropped.
    void ReplaceBodyShape(BodyEntry* b, btCollisionShape* shape) {
        btRigidBody* body = b->body.get();
        if (body->getCollisionShape() == shape) return;
        body->setCollisionShape(shape);
        if (b->inWorld) world.getPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), &dispatcher);
    }

    void Build(BodyEntry* b, const btTransform& bodyPose) {
        // The body is out of the world while its shape, mass and flags change; adding it again
        // below lets Bullet sort it in by the new values.
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->children = b->wanted;
        b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->children.size()));
        // Child poses are stored relative to the body: with an unrotated body at x = 10, a
        // collider at x = 12 sits at 2.
        btTransform inverse = bodyPose.inverse();
        for (ColliderEntry* ch : b->children) {
            b->compound->addChildShape(inverse * ch->pose, ch->shape);
            ch->body = b;
        }
        btCollisionShape* shape = BodyShape(b);
        if (!b->body) {
            // The mass here is provisional, as ApplyProps sets the real one below. There is no
            // motion state because poses are copied by hand in SyncBodies and WriteBack.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(0, 0, 0));
            b->body = std::make_unique<btRigidBody>(info);
            b->body->setUserIndex(Detail::KIND_BODY);
            b->body->setUserPointer(b);
        } else {
            b->body->setCollisionShape(shape);
        }
        btRigidBody* body = b->body.get();
        int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        // With this flag Bullet derives the body's velocity from its change of pose instead of
        // simulating it.
        if (b->rb->m_kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        // Without this flag addRigidBody would replace the gravity that ApplyProps sets with the
        // Bullet world's own.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        ApplyProps(b);
        // A body that fell asleep would be skipped by the step, and the sync writes velocities
        // straight in without waking it.
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setWorldTransform(bodyPose);
        // The interpolation pose is set along with the pose, so a body that is built at a new
        // place does not seem to have travelled there.
        body->setInterpolationWorldTransform(bodyPose);
        body->setLinearVelocity(ToBullet(b->rb->m_velocity));
        body->setAngularVelocity(ToBullet(b->rb->m_angularVelocity));
        // Bodies and standalone objects get the same group and mask; engine layers are checked for
        // queries in Accepts.
        world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b->inWorld = true;
        b->rebuild = false;
        b->builtKinematic = b->rb->m_kinematic;
        // Records the pose just used, so that SyncBodies does not take it for a move by code.
        b->hasLast = true;
        b->lastPosition = b->rb->GetTransform()->Position();
        b->lastRotation = b->rb->GetTransform()->Rotation();
    }

    // Brings Bullet in line with the components. `stepping`: right before a
    // simulation step (velocities, forces and kinematic targets go in).
    // The world's change count when colliders were last brought in line,
    // and whether one was registered or removed since.
    uint64_t syncedChanges = 0;
    bool structureChanged = true;

    // Colliders of a body's object tree that are not part of its compound
    // (triggers, meshes), as found by the last full sync.
    std::vector<ColliderEntry*> followers;
    // Active and enabled triggers, as counted by the last full sync (any
    // change to a trigger flag or to activity makes the next sync a full one).
    size_t activeTriggers = 0;
    // Whether the colliders' poses were found by the last sync with no
    // write-back since, and the world's change count then.
    bool posesFresh = false;
    uint64_t posesChanges = 0;

    // Only the colliders that move with a body follow it; nothing else moved.
    void RefreshBodyColliderPoses() {
        for (auto& b : bodies)
            for (ColliderEntry* e : b->children) {
                // For children only the entry's pose is refreshed; SyncBodies then compares it
                // with the compound.
                Collider::Placement placement = e->collider->ComputePlacement();
                e->pose = ToBullet(placement.position, placement.rotation);
            }
        for (ColliderEntry* e : followers) {
            Collider::Placement placement = e->collider->ComputePlacement();
            e->pose = ToBullet(placement.position, placement.rotation);
            // Followers have their own Bullet objects, which are moved here. The test spares the
            // box update while the body rests.
            if (e->inWorld && !SameTransform(e->object->getWorldTransform(), e->pose)) {
                e->object->setWorldTransform(e->pose);
                world.updateSingleAabb(e->object.get());
            }
        }
    }

    // Tells whether the short path of Sync will do: nothing registered or removed, no change noted
    // since the colliders were last brought in line, and each body in the world as it was built. A
    // body that is out of the world, an inactive one included, leads to the full path.
    bool CollidersCurrent() const {
        if (structureChanged || syncedChanges != WorldChanges::Count()) return false;
        for (auto& b : bodies)
            if (b->rebuild || !b->inWorld || b->rb->m_kinematic != b->builtKinematic) return false;
        return true;
    }

    // The short path, for unchanged colliders, refreshes at most the poses of those that move with
    // a body. The full path decides anew for each collider whether it is out, standalone or part
    // of a body, and gathers the `wanted` lists. Both end in SyncBodies, which needs the
    // colliders' poses and shapes to be up to date.
    void Sync(bool stepping) {
        if (CollidersCurrent()) {
            // Nothing at all moved since the last sync (not even a write-back):
            // the colliders' poses are what that sync found.
            const bool untouched = posesFresh && posesChanges == WorldChanges::Count();
            if (!untouched) RefreshBodyColliderPoses();
            SyncBodies(stepping, !untouched);
            posesFresh = true;
            posesChanges = WorldChanges::Count();
            return;
        }
        // Cleared for all bodies up front, because the collider loop below fills these lists in
        // the order of registration.
        for (auto& b : bodies) b->wanted.clear();
        followers.clear();
        activeTriggers = 0;

        for (auto& owned : colliders) {
            ColliderEntry* e = owned.get();
            Collider* c = e->collider;
            bool active = c->IsActiveAndEnabled();
            Rigidbody* attached = active ? c->AttachedRigidbody() : nullptr;
            // Only solid convex colliders join a body's compound. Triggers, non-convex meshes and
            // colliders whose body has no entry here become standalone objects.
            BodyEntry* owner = (attached && !c->IsTrigger() && c->IsConvex()) ? attached->m_entry : nullptr;
            Collider::Placement placement = active ? c->ComputePlacement() : Collider::Placement{};
            bool outdated = active && c->ShapeOutdated(placement.scale);
            // Must come before the call to Shape below, which frees the outdated shape that the
            // compound or the body may still point at. Dismantling affects the siblings too; they
            // return through `wanted` when SyncBodies rebuilds the body.
            if (e->body && (e->body != owner || outdated)) Dismantle(e->body);
            bool standalone = active && !owner;
            // A new role, shape, body or trigger flag takes the object out, and it is added afresh
            // below. Flags and pairs are settled on adding, so changing them in place would leave
            // old pairs behind.
            if (e->inWorld && (!standalone || outdated || e->attached != attached || e->objectTrigger != c->IsTrigger()))
                RemoveObject(e);
            e->attached = attached;
            e->active = active;
            if (!active) continue;
            if (c->IsTrigger()) ++activeTriggers;
            // Rebuilds the shape if it is outdated; by now no Bullet object in the world refers to
            // the old one.
            btCollisionShape* shape = c->Shape(placement.scale);
            e->shape = shape;
            e->pose = ToBullet(placement.position, placement.rotation);
            if (owner) {
                // The collider's own Bullet object is not needed here; SyncBodies puts the shape
                // into the compound.
                owner->wanted.push_back(e);
                continue;
            }
            if (attached) followers.push_back(e);
            if (!e->object) {
                e->object = std::make_unique<btCollisionObject>();
                e->object->setUserIndex(Detail::KIND_COLLIDER);
                e->object->setUserPointer(e);
            }
            // The object stayed in the world with the same shape and flags, so a new pose and box
            // are enough.
            if (e->inWorld && !SameTransform(e->object->getWorldTransform(), e->pose)) {
                e->object->setWorldTransform(e->pose);
                world.updateSingleAabb(e->object.get());
            }
            if (!e->inWorld) {
                e->object->setWorldTransform(e->pose);
                e->object->setCollisionShape(shape);
                int flags = btCollisionObject::CF_STATIC_OBJECT;
                // PairFilter rejects objects with this flag, so triggers cause no contacts, while
                // ray and sweep tests still find them.
                if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                e->object->setCollisionFlags(flags);
                // A resting static object: Bullet's own per-step box update
                // skips it; the sync updates its box when it moves.
                e->object->forceActivationState(ISLAND_SLEEPING);
                e->objectTrigger = c->IsTrigger();
                world.addCollisionObject(e->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
                e->inWorld = true;
            }
        }
        SyncBodies(stepping, true);
        structureChanged = false;
        // Counted after SyncBodies, so the next call compares against the state that this sync has
        // fully dealt with.
        syncedChanges = WorldChanges::Count();
        posesFresh = true;
        posesChanges = syncedChanges;
    }

    // `posesMoved`: the colliders' poses may differ from the last sync's, so
    // the bodies' compounds are checked against them.
    void SyncBodies(bool stepping, bool posesMoved) {
        for (auto& owned : bodies) {
            BodyEntry* b = owned.get();
            Rigidbody* rb = b->rb;
            if (!rb->IsActiveAndEnabled()) {
                // Dismantling also marks the body for a rebuild, so it is built again once it is
                // active.
                if (b->inWorld) Dismantle(b);
                continue;
            }
            Transform* t = rb->GetTransform();
            Vector3 position = t->Position();
            Quaternion rotation = t->Rotation();
            btTransform bodyPose = ToBullet(position, rotation);
            // Whether the body's pose or shape was set here: right before a
            // step, the box of a body left alone is still the one the last
            // sync gave it (and the step updates it anyway).
            bool moved = !stepping;
            // The lists are compared in order, so a collider added, removed or reordered rebuilds
            // the body. On the short path `wanted` still holds the list of the last full sync,
            // which equals `children`.
            if (b->rebuild || !b->inWorld || b->wanted != b->children || rb->m_kinematic != b->builtKinematic) {
                Build(b, bodyPose);
                moved = true;
            } else {
                bool changed = false;
                const btTransform inverse = posesMoved ? bodyPose.inverse() : btTransform::getIdentity();
                for (size_t i = 0; posesMoved && i < b->children.size(); ++i) {
                    btTransform rel = inverse * b->children[i]->pose;
                    // When the whole object moves, the relative poses stay the same; this catches
                    // a child that moved against its body.
                    if (!SameTransform(rel, b->compound->getChildTransform(static_cast<int>(i)))) {
                        // Passing false leaves the compound's box alone; it is recalculated once
                        // after the loop.
                        b->compound->updateChildTransform(static_cast<int>(i), rel, false);
                        changed = true;
                    }
                }
                if (changed) {
                    b->compound->recalculateLocalAabb();
                    // A lone child that leaves the body's pose, or returns to it, switches the
                    // body between the compound and the child's own shape.
                    ReplaceBodyShape(b, BodyShape(b));
                    moved = true;
                }
                // Build has already applied the properties, so this is needed only when the body
                // was kept.
                if (rb->m_propsDirty) ApplyProps(b);
            }
            btRigidBody* body = b->body.get();
            if (rb->m_kinematic) {
                if (stepping) {
                    // The targets stand in for the Transform's pose during a step; WriteBack then
                    // moves the Transform there.
                    if (rb->m_movePosition) position = *rb->m_movePosition;
                    if (rb->m_moveRotation) rotation = *rb->m_moveRotation;
                }
                // The interpolation pose is left behind on purpose: Bullet takes a kinematic
                // body's velocity from the way between that pose and this one, and so pushes
                // dynamic bodies along.
                body->setWorldTransform(ToBullet(position, rotation));
                // The comparison is exact, which works because the last pose was read from the
                // same Transform. A resting or simulated body passes unchanged, while a move by
                // code overwrites Bullet's pose.
                moved = true;
            } else if (!b->hasLast || position != b->lastPosition || rotation != b->lastRotation) {
                body->setWorldTransform(bodyPose);
                body->setInterpolationWorldTransform(bodyPose);
                b->hasLast = true;
                b->lastPosition = position;
                b->lastRotation = rotation;
                moved = true;
            }
            if (stepping && !rb->m_kinematic) {
                // Between steps the component holds the velocity, so whatever code set there goes
                // in before the impulses add to it.
                body->setLinearVelocity(ToBullet(rb->m_velocity));
                body->setAngularVelocity(ToBullet(rb->m_angularVelocity));
                // An impulse changes velocity at once, a force over the step: for mass 2 and a
                // step of 0.02 s, an impulse of 4 adds 2 and a force of 4 adds 0.04.
                if (rb->m_pendingImpulse != Vector3(0.0f)) body->applyCentralImpulse(ToBullet(rb->m_pendingImpulse));
                if (rb->m_pendingForce != Vector3(0.0f)) body->applyCentralForce(ToBullet(rb->m_pendingForce));
                if (rb->m_pendingTorque != Vector3(0.0f)) body->applyTorque(ToBullet(rb->m_pendingTorque));
                if (rb->m_pendingAngularImpulse != Vector3(0.0f))
                    body->applyTorqueImpulse(ToBullet(rb->m_pendingAngularImpulse));
                // Cleared so that what was gathered for this step is not applied again in the
                // next.
                rb->m_pendingForce = rb->m_pendingImpulse = rb->m_pendingTorque = rb->m_pendingAngularImpulse =
                    Vector3(0.0f);
            }
            if (moved) world.updateSingleAabb(body);
        }
    }

    // Dynamic bodies hand their pose and velocity to their components;
    // kinematic bodies that were moved to a target take it on.
    void WriteBack() {
        for (auto& owned : bodies) {
            BodyEntry* b = owned.get();
            if (!b->inWorld) continue;
            Rigidbody* rb = b->rb;
            Transform* t = rb->GetTransform();
            if (rb->m_kinematic) {
                if (rb->m_movePosition) t->SetPosition(*rb->m_movePosition);
                if (rb->m_moveRotation) t->SetRotation(*rb->m_moveRotation);
                // A target lasts for one step; without the reset the body would be drawn back to
                // it in later steps.
                rb->m_movePosition.reset();
                rb->m_moveRotation.reset();
                continue;
            }
            const btTransform& pose = b->body->getWorldTransform();
            t->SetPositionAndRotation(FromBullet(pose.getOrigin()), FromBullet(pose.getRotation()));
            // Read back from the Transform and not taken from Bullet, because the conversion
            // through a parent can round. The exact comparison in SyncBodies would then see a move
            // that nobody made.
            b->lastPosition = t->Position();
            b->lastRotation = t->Rotation();
            rb->m_velocity = FromBullet(b->body->getLinearVelocity());
            rb->m_angularVelocity = FromBullet(b->body->getAngularVelocity());
        }
    }

    // Deepest penetration of two shapes at two poses, as the way out for the first.
    std::optional<Penetration> Contact(btCollisionShape* shapeA, const btTransform& poseA, btCollisionShape* shapeB,
                                       const btTransform& poseB) {
        // Temporary objects that are not added to the world, so two shapes can be tested at poses
        // where neither collider is.
        btCollisionObject a;
        btCollisionObject b;
        a.setCollisionShape(shapeA);
        a.setWorldTransform(poseA);
        b.setCollisionShape(shapeB);
        b.setWorldTransform(poseB);
        struct Deepest : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* first = nullptr;
            btScalar depth = 0;
            btVector3 normal{0, 0, 0};
            bool found = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Distances are negative inside a shape and `depth` starts at 0, so separated
                // points are passed over. Of -0.1 and -0.3 the latter is kept.
                if (cp.getDistance() < depth) {
                    depth = cp.getDistance();
                    // The normal points from the second object of the pair toward the first.
                    normal = w0->getCollisionObject() == first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                    found = true;
                }
                return 0;
            }
        } result;
        result.first = &a;
        world.contactPairTest(&a, &b, result);
        if (!result.found || result.depth > -PENETRATION_EPSILON) return std::nullopt;
        Vector3 direction = FromBullet(result.normal);
        float len = glm::length(direction);
        if (len > 0.0f) direction /= len;
        // The sign is turned, so a distance of -0.3 is reported as a depth of 0.3 along the way
        // out for the first shape.
        return Penetration{direction, -static_cast<float>(result.depth)};
    }

    // Touching boxes overlap. This cheap test comes before Contact, which runs Bullet's full shape
    // test.
    static bool Overlaps(const btVector3& loA, const btVector3& hiA, const btVector3& loB, const btVector3& hiB) {
        return loA.x() <= hiB.x() && hiA.x() >= loB.x() && loA.y() <= hiB.y() && hiA.y() >= loB.y() &&
               loA.z() <= hiB.z() && hiA.z() >= loB.z();
    }

    // Buffers of the trigger pass, kept so that a step allocates nothing.
    struct LiveCollider {
        ColliderEntry* e = nullptr;
        btVector3 lo, hi;  // box at the collider's pose, once computed
        bool boxed = false;
    };
    std::vector<LiveCollider> live;
    std::vector<size_t> moving;  // indices into live of colliders that move with a body
    std::vector<TriggerPair> spareTriggerPairs;
    struct TriggerEvent {
        TriggerPhase phase;
        Ref<Collider> a, b;
    };
    std::vector<TriggerEvent> spareTriggerEvents;

    // Overlapping pairs of a trigger and another collider, at least one of
    // them moving with a body, in the order of registration (of the trigger,
    // then of the other side). A trigger that moves with no body can only
    // pair with colliders that do, so it is tested against those alone.
    void FindTriggerPairs(std::vector<TriggerPair>& found) {
        live.clear();
        moving.clear();
        for (auto& owned : colliders) {
            ColliderEntry* e = owned.get();
            if (!e->active) continue;
            live.push_back(LiveCollider{e, {}, {}, false});
            if (e->attached) moving.push_back(live.size() - 1);
        }
        auto box = [](LiveCollider& l) -> LiveCollider& {
            // Boxes are computed on first need and then shared by the later pairs of the same
            // pass.
            if (!l.boxed) {
                l.e->shape->getAabb(l.e->pose, l.lo, l.hi);
                l.boxed = true;
            }
            return l;
        };
        auto consider = [&](size_t i, size_t j) {
            if (j == i) return;
            Collider* ci = live[i].e->collider;
            Collider* cj = live[j].e->collider;
            // With triggers at positions 2 and 5, the pair is taken at i = 2, j = 5 and skipped at
            // i = 5, j = 2.
            if (cj->IsTrigger() && j < i) return;  // a trigger pair is seen once
            Rigidbody* ri = live[i].e->attached;
            Rigidbody* rj = live[j].e->attached;
            // Two colliders that move with no body do not report each other, nor do two that
            // belong to the same body.
            if (!ri && !rj) return;
            if (ri && ri == rj) return;
            const LiveCollider& li = box(live[i]);
            const LiveCollider& lj = box(live[j]);
            if (!Overlaps(li.lo, li.hi, lj.lo, lj.hi)) return;
            if (!Contact(li.e->shape, li.e->pose, lj.e->shape, lj.e->pose)) return;
            uint64_t a = ci->InstanceId(), b = cj->InstanceId();
            TriggerPair p;
            // Ids 7 and 3 give the key (3, 7) from either side.
            p.key = a < b ? PairKey{a, b} : PairKey{b, a};
            p.a = ci;
            p.b = cj;
            found.push_back(std::move(p));
        };
        for (size_t i = 0; i < live.size(); ++i) {
            if (!live[i].e->collider->IsTrigger()) continue;
            if (live[i].e->attached) {
                for (size_t j = 0; j < live.size(); ++j) consider(i, j);
            } else {
                for (size_t j : moving) consider(i, j);
            }
        }
    }

    // Tells the receiver's own object and, when its body sits on an ancestor, that object too. The
    // comparison prevents a second delivery where both are the same object.
    static void Send(TriggerPhase phase, Collider* receiver, Collider* other) {
        Runtime& rt = Runtime::Instance();
        GameObject* go = receiver->GetGameObject();
        rt.DispatchTrigger(phase, go, Ref<Collider>(other));
        if (Rigidbody* rb = receiver->AttachedRigidbody())
            if (rb->GetGameObject() != go) rt.DispatchTrigger(phase, rb->GetGameObject(), Ref<Collider>(other));
    }

    void ReportTriggers() {
        // No trigger and no open contact: nothing to find or to end.
        if (triggerPairs.empty() && activeTriggers == 0) return;
        // The buffers are taken out for the pass: the callbacks below may
        // run another query or step.
        std::vector<TriggerPair> current = std::move(spareTriggerPairs);
        std::vector<TriggerEvent> events = std::move(spareTriggerEvents);
        current.clear();
        events.clear();
        FindTriggerPairs(current);
        for (auto& p : current) {
            // A pair that was already open in the last pass is a stay, otherwise an enter.
            bool known = std::any_of(triggerPairs.begin(), triggerPairs.end(),
                                     [&](const TriggerPair& q) { return q.key == p.key; });
            events.push_back({known ? TriggerPhase::Stay : TriggerPhase::Enter, p.a, p.b});
        }
        for (auto& q : triggerPairs) {
            bool still = std::any_of(current.begin(), current.end(), [&](const TriggerPair& p) { return p.key == q.key; });
            // No exit is sent here when one side is destroyed; Unregister has its own way of
            // telling the partner.
            if (!still && q.a && q.b) events.push_back({TriggerPhase::Exit, q.a, q.b});
        }
        // The list of open pairs is brought up to date before any callback runs, so a handler that
        // destroys a collider has Unregister working on the current pairs.
        std::swap(triggerPairs, current);
        current.clear();
        spareTriggerPairs = std::move(current);
        for (auto& ev : events) {
            // The references are tested again for each direction, because the handlers of the
            // first may have destroyed either collider.
            if (Collider* a = ev.a.Get())
                if (Collider* b = ev.b.Get()) Send(ev.phase, a, b);
            if (Collider* b = ev.b.Get())
                if (Collider* a = ev.a.Get()) Send(ev.phase, b, a);
        }
        events.clear();
        spareTriggerEvents = std::move(events);
    }

    // Decides whether a query may return a collider. Null is accepted as input, since Resolve
    // gives null for a hit it cannot assign.
    bool Accepts(const Collider* c, int32_t mask, bool hitTriggers) const {
        if (!c || !c->IsAlive() || !c->IsActiveAndEnabled()) return false;
        if (c->IsTrigger() && !hitTriggers) return false;
        return LayerMask(mask).Contains(c->GetGameObject()->Layer());
    }
};

// ---------------------------------------------------------------- world

PhysicsWorld& PhysicsWorld::Instance() {
    auto& slot = WorldSlot();
    if (!slot) slot = std::make_unique<PhysicsWorld>();
    Runtime& rt = Runtime::Instance();
    // Runs on each call, so the runtime gets the world again if its pointer was cleared while the
    // world lives on.
    if (!rt.PhysicsWorld()) rt.SetPhysicsWorld(slot.get());
    return *slot;
}

// Never creates a world, which is what teardown code needs; the result may be null.
PhysicsWorld* PhysicsWorld::Current() { return WorldSlot().get(); }

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) { m_impl->gravity = m_gravity; }

PhysicsWorld::~PhysicsWorld() {
    // Clears the back pointers into the entries, which are about to be freed. Components that
    // outlive the world then unregister without effect and can be registered with a later one.
    for (auto& c : m_impl->colliders) c->collider->m_entry = nullptr;
    for (auto& b : m_impl->bodies) b->rb->m_entry = nullptr;
    Runtime& rt = Runtime::Instance();
    if (rt.PhysicsWorld() == this) rt.SetPhysicsWorld(nullptr);
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    m_gravity = gravity;
    m_impl->gravity = gravity;
    // Gravity is stored in each Bullet body, so the change takes hold when the next sync applies
    // the properties.
    for (auto& b : m_impl->bodies) b->rb->m_propsDirty = true;
}

void PhysicsWorld::FixedStep(float dt) {
    if (dt <= 0.0f) return;
    m_impl->Sync(true);
    // Zero substeps make Bullet take one step of exactly dt instead of cutting the time into fixed
    // slices and carrying over a remainder.
    m_impl->world.stepSimulation(dt, 0, dt);
    // The bodies' own write-back is no change the world has to catch up on.
    const bool inLine = m_impl->syncedChanges == WorldChanges::Count();
    m_impl->WriteBack();
    // The write-back moved Transforms, so the sync below must look up the poses of body colliders
    // again.
    m_impl->posesFresh = false;
    // Moves the count past the write-back, which keeps the next sync on the short path. If
    // anything else had changed since the first sync, the count stays behind and the full path
    // runs.
    if (inLine) m_impl->syncedChanges = WorldChanges::Count();
    m_impl->Sync(false);
    // Comes after the second sync because trigger pairs are tested with the poses stored in the
    // entries, which now show the result of the step.
    m_impl->ReportTriggers();
}

void PhysicsWorld::SyncTransforms() { m_impl->Sync(false); }

void PhysicsWorld::Register(Collider* collider) {
    // A set entry means already registered, so a repeated call does nothing.
    if (!collider || collider->m_entry) return;
    // No Bullet object is made yet; the flag sends the next sync down the full path, which creates
    // it.
    m_impl->structureChanged = true;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = collider;
    collider->m_entry = e.get();
    m_impl->colliders.push_back(std::move(e));
}

void PhysicsWorld::Unregister(Collider* collider) {
    if (!collider || !collider->m_entry) return;
    m_impl->structureChanged = true;
    auto& list = m_impl->colliders;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e->collider == collider; });
    // Cleared first, so that a second call, such as the destructor's after OnDestroy, returns at
    // the top.
    collider->m_entry = nullptr;
    if (it == list.end()) return;
    // A collider going away (destroyed or removed) ends its trigger contacts:
    // the other side hears the exit at once, while the collider still reads
    // as alive (from OnDestroy; not from its destructor).
    std::vector<Ref<Collider>> partners;
    std::erase_if(m_impl->triggerPairs, [&](const TriggerPair& p) {
        if (p.a.Get() == collider) partners.push_back(p.b);
        else if (p.b.Get() == collider) partners.push_back(p.a);
        else return false;
        return true;
    });
    ColliderEntry* e = it->get();
    m_impl->RemoveObject(e);
    // The body's compound refers to this collider's shape and entry, so it is taken apart before
    // both go away.
    if (e->body) m_impl->Dismantle(e->body);
    // A `wanted` list may still name the entry, which is freed on the next line.
    for (auto& b : m_impl->bodies) std::erase(b->wanted, e);
    list.erase(it);
    // The partners are told last, when the collider is out of the world and the lists: a query
    // made in their handlers no longer meets it.
    if (collider->IsAlive())
        for (auto& partner : partners)
            if (Collider* other = partner.Get()) Impl::Send(TriggerPhase::Exit, other, collider);
}

void PhysicsWorld::Register(Rigidbody* body) {
    if (!body || body->m_entry) return;
    m_impl->structureChanged = true;
    auto b = std::make_unique<BodyEntry>();
    b->rb = body;
    body->m_entry = b.get();
    m_impl->bodies.push_back(std::move(b));
}

void PhysicsWorld::Unregister(Rigidbody* body) {
    if (!body || !body->m_entry) return;
    m_impl->structureChanged = true;
    auto& list = m_impl->bodies;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& b) { return b->rb == body; });
    body->m_entry = nullptr;
    if (it == list.end()) return;
    // Clears the children's pointers to this entry and takes the Bullet body out of the world
    // before both are freed.
    m_impl->Dismantle(it->get());
    list.erase(it);
}

// ---------------------------------------------------------------- queries

namespace {

bool HitTriggers(QueryTriggerInteraction q, bool global) {
    // An explicit choice by the caller wins; the world's setting counts only for UseGlobal.
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

float QueryDistance(float maxDistance) {
    // Written as a negated comparison so that a NaN also gives 0. Infinity is cut to the maximum
    // below, which keeps the ray's end point finite.
    if (!(maxDistance > 0.0f)) return 0.0f;
    return std::min(maxDistance, PhysicsWorld::MAX_QUERY_DISTANCE);
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    float distance = QueryDistance(maxDistance);
    // A direction of zero length, which Ray keeps as zero, has nowhere to go and hits nothing.
    if (distance <= 0.0f || ray.direction == Vector3(0.0f)) return hits;
    SyncForQuery();
    struct Callback : btCollisionWorld::RayResultCallback {
        Impl* impl = nullptr;
        int32_t mask = 0;
        bool hitTriggers = true;
        bool closestOnly = true;
        float length = 0.0f;
        Vector3 from{0.0f}, to{0.0f};
        std::vector<RaycastHit>* out = nullptr;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            // For a body the number is a child index; for a standalone mesh it is a triangle
            // number, which must not be used to pick a collider.
            if (r.m_collisionObject->getUserIndex() != Detail::KIND_BODY) child = -1;
            Collider* c = Impl::Resolve(r.m_collisionObject, child);
            // Handing back the unchanged fraction lets Bullet go on as if this object were not
            // there, so a filtered collider does not hide those behind it.
            if (!impl->Accepts(c, mask, hitTriggers)) return m_closestHitFraction;
            // Some shapes report the normal in the object's own space, so it is turned into world
            // space here.
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            RaycastHit hit;
            // A fraction of 0.25 on a ray of length 40 is a distance of 10.
            hit.distance = static_cast<float>(r.m_hitFraction) * length;
            hit.point = from + (to - from) * static_cast<float>(r.m_hitFraction);
            hit.normal = glm::length(FromBullet(n)) > 0.0f ? glm::normalize(FromBullet(n)) : Vector3(0.0f);
            hit.collider = c;
            m_collisionObject = r.m_collisionObject;
            if (closestOnly) {
                m_closestHitFraction = r.m_hitFraction;
                out->clear();
            }
            out->push_back(hit);
            // When collecting all hits the closest fraction is left alone, so Bullet does not cut
            // the ray short and still reports objects farther away.
            return closestOnly ? r.m_hitFraction : m_closestHitFraction;
        }
    } cb;
    cb.impl = m_impl.get();
    cb.mask = layerMask;
    cb.hitTriggers = HitTriggers(triggers, m_queriesHitTriggers);
    cb.closestOnly = false;
    cb.length = distance;
    cb.from = ray.origin;
    cb.to = ray.origin + ray.direction * distance;
    cb.out = &hits;
    m_impl->world.rayTest(ToBullet(cb.from), ToBullet(cb.to), cb);
    // Bullet reports hits in the order of its search tree, not by distance. The stable sort keeps
    // that order between equal distances.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int32_t layerMask,
                                                QueryTriggerInteraction triggers) {
    // All hits, nearest first: exact even where several children of one body are crossed.
    std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance, layerMask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Ray& ray, float radius, float maxDistance, int32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    float distance = QueryDistance(maxDistance);
    if (distance <= 0.0f || radius <= 0.0f || ray.direction == Vector3(0.0f)) return std::nullopt;
    SyncForQuery();
    struct Callback : btCollisionWorld::ConvexResultCallback {
        Impl* impl = nullptr;
        int32_t mask = 0;
        bool hitTriggers = true;
        float length = 0.0f;
        Vector3 from{0.0f}, to{0.0f};
        std::optional<RaycastHit> best;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            if (r.m_hitCollisionObject->getUserIndex() != Detail::KIND_BODY) child = -1;
            Collider* c = Impl::Resolve(r.m_hitCollisionObject, child);
            if (!impl->Accepts(c, mask, hitTriggers)) return m_closestHitFraction;
            // Shapes can be reported in any order, so a hit farther than the best so far is
            // dropped.
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            RaycastHit hit;
            // The distance is how far the sphere's centre travels, not how far away the hit point
            // is: a sphere of radius 0.5 that starts 10 from a wall stops at about 9.5.
            hit.distance = static_cast<float>(r.m_hitFraction) * length;
            // Used as a world position despite the field's name, as Bullet's own closest-hit sweep
            // callback does.
            hit.point = FromBullet(r.m_hitPointLocal);
            hit.normal = glm::length(FromBullet(n)) > 0.0f ? glm::normalize(FromBullet(n)) : Vector3(0.0f);
            hit.collider = c;
            best = hit;
            return r.m_hitFraction;
        }
    } cb;
    cb.impl = m_impl.get();
    cb.mask = layerMask;
    cb.hitTriggers = HitTriggers(triggers, m_queriesHitTriggers);
    cb.length = distance;
    cb.from = ray.origin;
    cb.to = ray.origin + ray.direction * distance;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBullet(cb.from));
    btTransform to(btQuaternion::getIdentity(), ToBullet(cb.to));
    m_impl->world.convexSweepTest(&sphere, from, to, cb);
    return cb.best;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (radius <= 0.0f) return out;
    SyncForQuery();
    bool hitTriggers = HitTriggers(triggers, m_queriesHitTriggers);
    btSphereShape sphere(radius);
    btTransform pose(btQuaternion::getIdentity(), ToBullet(center));
    btVector3 lo, hi;
    sphere.getAabb(pose, lo, hi);
    // Goes through the entries and not through Bullet's broad phase, so the result comes in the
    // order of registration and names each collider at most once.
    for (auto& owned : m_impl->colliders) {
        ColliderEntry* e = owned.get();
        if (!e->active || !m_impl->Accepts(e->collider, layerMask, hitTriggers)) continue;
        btCollisionShape* shape = e->shape;
        btVector3 clo, chi;
        shape->getAabb(e->pose, clo, chi);
        // The box test rules out most far colliders before the costlier Contact.
        if (!Impl::Overlaps(lo, hi, clo, chi)) continue;
        // Contact demands a minimum depth, so a collider that the sphere merely touches is left
        // out.
        if (m_impl->Contact(&sphere, pose, shape, e->pose)) out.push_back(e->collider);
    }
    return out;
}

std::optional<Penetration> PhysicsWorld::ComputePenetration(Collider* a, const Vector3& positionA,
                                                            const Quaternion& rotationA, Collider* b,
                                                            const Vector3& positionB, const Quaternion& rotationB) {
    if (!a || !b || !a->IsAlive() || !b->IsAlive()) return std::nullopt;
    // At least one side must be convex; two triangle meshes cannot be tested against each other.
    if (!a->IsConvex() && !b->IsConvex()) return std::nullopt;
    // A registered collider's shape is rebuilt only through the sync, which
    // first takes the old shape out of Bullet.
    if ((a->m_entry && a->ShapeOutdated()) || (b->m_entry && b->ShapeOutdated())) SyncTransforms();
    // The given position is the object's, not the shape's, so the centre offset is added here.
    // Centre y = 1 at scale 2 with an unrotated object at y = 5 puts the shape at 7.
    auto poseFor = [](const Collider* c, const Vector3& p, const Quaternion& q) {
        Vector3 scale = c->GetTransform()->LossyScale();
        return ToBullet(p + q * (c->Center() * scale), q);
    };
    // For a collider outside the world, Shape may build the shape right here, as no Bullet object
    // depends on it.
    return m_impl->Contact(a->Shape(), poseFor(a, positionA, rotationA), b->Shape(), poseFor(b, positionB, rotationB));
}

// ---------------------------------------------------------------- hits

Transform* RaycastHit::GetTransform() const {
    // The hit holds a reference, so a collider destroyed after the query gives null here instead
    // of a dangling pointer.
    Collider* c = collider.Get();
    return c ? c->GetTransform() : nullptr;
}

Rigidbody* RaycastHit::GetRigidbody() const {
    Collider* c = collider.Get();
    return c ? c->AttachedRigidbody() : nullptr;
}

// ---------------------------------------------------------------- Physics

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           int32_t layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Instance().Raycast(Ray(origin, direction), maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int32_t layerMask,
                                           QueryTriggerInteraction triggers) {
    // The ray's fields are open to change, so it is built again to make the direction a unit
    // vector; otherwise hit distances would be off by its length.
    return PhysicsWorld::Instance().Raycast(Ray(ray.origin, ray.direction), maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    return PhysicsWorld::Instance().RaycastAll(Ray(ray.origin, ray.direction), maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::Linecast(const Vector3& start, const Vector3& end, int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    Vector3 d = end - start;
    float len = glm::length(d);
    // Equal end points give no direction to cast along.
    if (len <= 0.0f) return std::nullopt;
    // Ray normalises the difference, and its length becomes the limit: from x = 2 to x = 12 the
    // cast goes 10 units and stops at the end point.
    return PhysicsWorld::Instance().Raycast(Ray(start, d), len, layerMask, triggers);
}

std::optional<RaycastHit> Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                              float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Instance().SphereCast(Ray(origin, direction), radius, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    return PhysicsWorld::Instance().OverlapSphere(center, radius, layerMask, triggers);
}

bool Physics::CheckSphere(const Vector3& center, float radius, int32_t layerMask, QueryTriggerInteraction triggers) {
    // Gathers the full list before testing it, so it costs as much as OverlapSphere.
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

std::optional<Penetration> Physics::ComputePenetration(Collider* a, const Vector3& positionA,
                                                       const Quaternion& rotationA, Collider* b,
                                                       const Vector3& positionB, const Quaternion& rotationB) {
    return PhysicsWorld::Instance().ComputePenetration(a, positionA, rotationA, b, positionB, rotationB);
}

Vector3 Physics::Gravity() { return PhysicsWorld::Instance().Gravity(); }
// Like the other calls of this class it goes through Instance, which creates the world if there is
// none yet.
void Physics::SetGravity(const Vector3& gravity) { PhysicsWorld::Instance().SetGravity(gravity); }
void Physics::SyncTransforms() { PhysicsWorld::Instance().SyncTransforms(); }

}  // namespace Engine
