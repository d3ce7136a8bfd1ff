#include "engine/component.h"

#include "engine/detail/object_host.h"

namespace Engine {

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
