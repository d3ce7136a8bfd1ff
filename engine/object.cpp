/*
 * Gives a new object its own liveness record and the next instance number.
 */
#include "engine/object.h"

namespace Engine {

namespace {
uint64_t s_nextInstanceId = 1;
}

Object::Object() : m_life(std::make_shared<ObjectLife>()), m_instanceId(s_nextInstanceId++) {}

}  // namespace Engine
