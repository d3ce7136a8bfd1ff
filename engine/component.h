#pragma once
// Base of every behaviour attached to a game object. The engine calls the
// virtual callbacks at fixed points of the frame (see runtime.h for the order).
// Include engine/game_object.h to use GetComponent / GetComponents.
//   Awake        once, when the component first exists on an active object
//                (at AddComponent, or when its object is activated)
//   OnEnable     each time it becomes enabled and active in the hierarchy
//   OnDisable    each time it stops being so (also before OnDestroy)
//   Start        once, at the start of the frame before its first Update
//   Update / FixedUpdate / LateUpdate   per frame / per fixed step / late frame
//   OnTriggerEnter/Stay/Exit            trigger contacts reported by the physics world
//   OnDestroy    when destroyed, if Awake had run
//   OnApplicationPause / OnApplicationQuit
// ExecutionOrder() orders components within each phase (lower first, then
// creation order).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Engine {

class GameObject;
class Transform;
// Defined by the physics world; trigger callbacks receive the other collider.
class Collider;

class CloneMap;
namespace Detail {
class DestructionQueue;
class ObjectTree;
}  // namespace Detail

class Component : public Object {
public:
    Component() = default;
    // Copies the enabled flag only; the engine state of the copy is fresh.
    Component(const Component& other) : Object(other), m_enabled(other.m_enabled), m_cloner(other.m_cloner) {}
    ~Component() override = default;

    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;
    // The game object's name.
    const std::string& Name() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awake and its game object active in the hierarchy.
    bool IsActiveAndEnabled() const { return m_liveEnabled; }

    // Components of one size share blocks of memory (engine/detail/component_pool.h),
    // so that a frame phase reads them in order. Over-aligned types use the global heap.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept;

    // Lower values run first in every phase. Read once, when the component is added.
    virtual int ExecutionOrder() const { return 0; }

    // Runs the routine's first step at once; answers an invalid handle (and
    // logs an error) when the game object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Defined in game_object.h (they need the full GameObject).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The engine calls these only on components that override them: the
    // base versions tell it so the first time they run (an override never
    // calls them). They are defined out of line, so that the frame loop calls
    // through the virtual instead of guessing the base version.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnTriggerEnter(Ref<Collider> other) { (void)other; }
    virtual void OnTriggerStay(Ref<Collider> other) { (void)other; }
    virtual void OnTriggerExit(Ref<Collider> other) { (void)other; }
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // When a child object was added under this object, taken from it (moved
    // elsewhere or destroyed) or moved here: on the object's awake components,
    // while the object is active in the hierarchy.
    virtual void OnTransformChildrenChanged() {}
    // Called on each component of a cloned tree (before its Awake) with the map
    // from the original's objects and components to the clone's, so that
    // references inside the tree can be pointed at the copies.
    virtual void OnCloned(const CloneMap& map) { (void)map; }

public:
    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    // Set by AddComponent<T> and the registry for copy-constructible types.
    void SetCloner(Cloner cloner) { m_cloner = cloner; }
    Cloner GetCloner() const { return m_cloner; }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Detail::ObjectTree;
    friend class Detail::DestructionQueue;
    friend GameObject* Instantiate(const GameObject* original, Transform* parent);

    // What a frame phase reads of each component comes first, right after the
    // object's own fields, so that it shares the cache line of the virtual
    // table pointer: the flags it tests before the callback and the callback
    // bits it tests after. The rest is read when things change.
    static constexpr uint8_t CALLS_UPDATE = 1;
    static constexpr uint8_t CALLS_FIXED_UPDATE = 2;
    static constexpr uint8_t CALLS_LATE_UPDATE = 4;
    uint8_t m_frameCallbacks = CALLS_UPDATE | CALLS_FIXED_UPDATE | CALLS_LATE_UPDATE;
    // One byte of flags; a phase tests the first two together.
    bool m_liveEnabled : 1 = false;
    bool m_started : 1 = false;
    bool m_enabled : 1 = true;
    bool m_awoken : 1 = false;
    bool m_destroying : 1 = false;
    bool m_destroyed : 1 = false;
    int m_order = 0;
    // Set when attached; the component is owned by this object and dies with it.
    GameObject* m_gameObject = nullptr;
    Transform* m_transform = nullptr;
    Cloner m_cloner = nullptr;
    uint64_t m_sequence = 0;
};

namespace Detail {
template <class T>
std::unique_ptr<Component> CloneAs(const Component& original) {
    return std::unique_ptr<Component>(new T(static_cast<const T&>(original)));
}
template <class T>
void SetClonerFor(Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) c.SetCloner(&CloneAs<T>);
}
}  // namespace Detail

}  // namespace Engine
