#pragma once
// The request service of the remote settings document, owned by the settings
// manager, which implements its IDelegate. The answer carries the document as
// its helper object "settings" (a cached answer as the hit "settings"). A
// stale cached answer goes to GetGameSettingsCache, the network (or a fresh
// cached) answer to GetGameSettingsSuccess, a failure, without details, to
// GetGameSettingsFail. A callback may arrive before GetGameSettings returns.

#include <cstdint>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class GameSettingsServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetGameSettingsSuccess(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetGameSettingsCache(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetGameSettingsFail() = 0;
    };

    explicit GameSettingsServer(IDelegate* myDelegate);

    // Goes out without a group id; a cached answer younger than `cacheTimeout`
    // ms serves it without traffic.
    void GetGameSettings(int32_t cacheTimeout);

private:
    void Failed(const SVCore::Utils::JsonTable& error);
    void Arrived(const Server::ResponseHandlerPtr& handler);
    void FromCache(const Server::ResponseHandlerPtr& handler);

    // The manager that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace SVServer::Requests
