#include "backend/services/base_server.h"

#include "engine/runtime.h"

namespace SVServer::Requests {

BaseServer::BaseServer(const std::string& className) {
    EnsureResetHook();
    m_requestGroupId = className + std::to_string(s_instanceId);
    ++s_instanceId;
}

void BaseServer::EnsureResetHook() {
    if (s_resetHookAdded) return;
    s_resetHookAdded = true;
    Engine::Runtime::AddResetHook([] { s_instanceId = 0; });
}

}  // namespace SVServer::Requests
