/*
 * Numbers the services by a shared counter, which the engine reset sets back to 0.
 */
#include "backend/services/base_server.h"

#include "platform/reset_hooks.h"

namespace SVServer::Requests {

BaseServer::BaseServer(const std::string& className) {
    EnsureResetHook();
    m_requestGroupId = className + std::to_string(s_instanceId);
    ++s_instanceId;
}

void BaseServer::EnsureResetHook() {
    if (s_resetHookAdded) return;
    // The reset does not clear this flag, so repeated resets never add a second hook.
    s_resetHookAdded = true;
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, [] { s_instanceId = 0; });
}

}  // namespace SVServer::Requests
