#pragma once
// A running count of changes to the objects of the world: poses, activity,
// enabled flags, components, parents and collider properties. A system that
// keeps its own copy of the world (the physics world) compares counts and
// skips its walk while nothing changed. The count only grows; it needs no
// reset.

#include <cstdint>

namespace Engine {

class WorldChanges {
public:
    static uint64_t Count() { return s_count; }
    static void Note() { ++s_count; }

private:
    static inline uint64_t s_count = 0;
};

}  // namespace Engine
