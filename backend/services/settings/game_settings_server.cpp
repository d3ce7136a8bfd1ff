/*
 * Sends the settings request with three member functions bound as its callbacks, each passing its
 * outcome on to the delegate; the class adds no state of its own beyond that pointer.
 */
#include "backend/services/settings/game_settings_server.h"

#include "backend/services/settings/game_settings_request.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

GameSettingsServer::GameSettingsServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<GameSettingsServer>()), m_delegate(myDelegate) {}

void GameSettingsServer::GetGameSettings(int32_t cacheTimeout) {
    BaseOptions options;
    // Only the timeout is set; the other options keep their defaults.
    options.cacheTimeOut = cacheTimeout;
    GameSettingsRequest::RequestGameSettings(options, Bind(&GameSettingsServer::Failed),
                                             Bind(&GameSettingsServer::Arrived), Bind(&GameSettingsServer::FromCache));
}

void GameSettingsServer::Failed(const SVCore::Utils::JsonTable&) {
    // A null delegate does not stop the request; its outcome is dropped here and in the two
    // handlers below.
    if (m_delegate) m_delegate->GetGameSettingsFail();
}

void GameSettingsServer::Arrived(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetGameSettingsSuccess(handler);
}

void GameSettingsServer::FromCache(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetGameSettingsCache(handler);
}

}  // namespace SVServer::Requests
