#pragma once
// Base of everything the engine owns and hands out handles to (game objects,
// transforms, components). An object reads as destroyed through its handles
// as soon as the engine has destroyed it; its memory is freed later, at a
// point where no engine loop still looks at it.

#include <cstdint>
#include <memory>

namespace Engine {

namespace Detail {
class DestructionQueue;
}

// Shared between an object and every handle to it; cleared on destruction.
struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    virtual ~Object() = default;
    // A copy is a new object: fresh identity and liveness.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) = delete;

    // Unique for the whole run (never reused, also across engine resets).
    uint64_t InstanceId() const { return m_instanceId; }
    // False once the engine has destroyed the object.
    bool IsAlive() const { return m_life->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return m_life; }

protected:
    Object();

private:
    friend class Detail::DestructionQueue;
    void MarkDestroyed() { m_life->alive = false; }

    std::shared_ptr<ObjectLife> m_life;
    uint64_t m_instanceId;
};

}  // namespace Engine
