#include "engine/component.h"

#include "engine/detail/component_pool.h"
#include "engine/detail/object_host.h"

namespace Engine {

// The engine state of a component (after the object's) stays within 40 bytes
// on 64-bit targets, so that a small component with a few fields of its own
// fills a short pool slot and its phase flags share the virtual-table
// pointer's cache line.
static_assert(sizeof(void*) != 8 || sizeof(Component) <= 72, "the component's engine state grew");

void* Component::operator new(std::size_t size) { return Detail::ComponentPool::Instance().Allocate(size); }

void* Component::operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }

void Component::operator delete(void* memory, std::size_t size) noexcept {
    Detail::ComponentPool::Instance().Free(memory, size);
}

void Component::operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept {
    (void)size;
    ::operator delete(memory, alignment);
}

void Component::Update() { m_frameCallbacks &= ~CALLS_UPDATE; }
void Component::FixedUpdate() { m_frameCallbacks &= ~CALLS_FIXED_UPDATE; }
void Component::LateUpdate() { m_frameCallbacks &= ~CALLS_LATE_UPDATE; }

Transform* Component::GetTransform() const { return m_transform; }

const std::string& Component::Name() const {
    static const std::string s_empty;
    return m_gameObject ? Detail::Host().NameOf(m_gameObject) : s_empty;
}

void Component::SetEnabled(bool enabled) { Detail::Host().SetComponentEnabled(this, enabled); }

RoutineHandle Component::StartRoutine(Routine routine) { return Detail::Host().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle handle) { Detail::Host().StopRoutine(handle); }

void Component::StopAllRoutines() { Detail::Host().StopAllRoutines(this); }

}  // namespace Engine
