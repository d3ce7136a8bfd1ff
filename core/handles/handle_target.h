#pragma once
// HandleTarget: base of a plain (non-component) service module that others
// reach through a ModuleHandle. The module's destructor clears the shared
// liveness flag, so every handle to it reads as none from then on. A copy is
// a new module with a liveness of its own.

#include <memory>

#include "engine/object.h"

namespace SVCore {

class HandleTarget {
public:
    // Shared with every handle; cleared when this module is destroyed.
    const std::shared_ptr<Engine::ObjectLife>& HandleLife() const { return m_life; }

protected:
    HandleTarget() = default;
    HandleTarget(const HandleTarget&) : HandleTarget() {}
    HandleTarget& operator=(const HandleTarget&) { return *this; }
    ~HandleTarget() { m_life->alive = false; }

private:
    std::shared_ptr<Engine::ObjectLife> m_life = std::make_shared<Engine::ObjectLife>();
};

}  // namespace SVCore
