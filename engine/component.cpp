#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/runtime.h"

namespace Engine {

Transform* Component::GetTransform() const { return m_gameObject ? m_gameObject->GetTransform() : nullptr; }

const std::string& Component::Name() const {
    static const std::string s_empty;
    return m_gameObject ? m_gameObject->Name() : s_empty;
}

void Component::SetEnabled(bool enabled) { Runtime::Instance().SetComponentEnabled(this, enabled); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return Runtime::Instance().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Runtime::Instance().StopRoutine(handle); }

void Component::StopAllRoutines() { Runtime::Instance().StopAllRoutines(this); }

}  // namespace Engine
