#include "backend/services/settings/game_settings_server.h"

#include "backend/services/settings/game_settings_request.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

GameSettingsServer::GameSettingsServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<GameSettingsServer>()), m_delegate(myDelegate) {}

void GameSettingsServer::GetGameSettings(int32_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // The queue may answer long after this call; an answer arriving once this
    // service is gone is dropped.
    const std::weak_ptr<const bool> alive = m_alive;
    GameSettingsRequest::RequestGameSettings(
        options, [this, alive](const SVCore::Utils::JsonTable& error) { if (!alive.expired()) Failed(error); },
        [this, alive](const Server::ResponseHandlerPtr& handler) { if (!alive.expired()) Arrived(handler); },
        [this, alive](const Server::ResponseHandlerPtr& handler) { if (!alive.expired()) FromCache(handler); });
}

void GameSettingsServer::Failed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->GetGameSettingsFail();
}

void GameSettingsServer::Arrived(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetGameSettingsSuccess(handler);
}

void GameSettingsServer::FromCache(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetGameSettingsCache(handler);
}

}  // namespace SVServer::Requests
