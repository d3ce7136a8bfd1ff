#include "settings/manager/game_settings_manager.h"

#include <utility>

#include "backend/client/server_access.h"
#include "backend/cache/response_object_handler.h"
#include "core/bootstrap.h"
#include "core/facade/kestrun.h"
#include "core/utils/time_utils.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_events.h"
#include "settings/manager/settings_sources.h"

namespace SVGameSettings::GameSettings {

GameSettingsManager::~GameSettingsManager() {
    // The event outlives the manager; its listener goes with it.
    if (m_newPlayerToken) SVServer::Events::ServerEvents::NewPlayer.Unsubscribe(m_newPlayerToken);
}

void GameSettingsManager::Initialise(IDelegate* del) {
    m_delegate = del;
    if (!m_newPlayerToken)
        m_newPlayerToken = SVServer::Events::ServerEvents::NewPlayer.Subscribe(
            [this](const SVServer::Events::ServerEvents::PlayerPtr& player) { HandleNewPlayer(player); });
    m_server = std::make_unique<SVServer::Requests::GameSettingsServer>(this);
    std::shared_ptr<GameSettings> packaged = del ? del->GetGameSettings() : nullptr;
    m_source = packaged ? Source::Packaged : Source::New;
    m_gameSettings = packaged ? std::move(packaged) : std::make_shared<GameSettings>();
}

std::shared_ptr<GameSettings> GameSettingsManager::GetGameSettings() {
    const int64_t now = SVCore::Utils::TimeUtils::GetEpochTimeMills();
    ExpireLostRequest(now);
    if (now - m_lastGameSettingsRequestTime > GAME_SETTINGS_REQUEST_DELAY && !m_requestSent) RequestGameSettings();
    // Read after the request: a cached copy delivered inside it is this read's answer.
    return m_gameSettings;
}

void GameSettingsManager::RequestGameSettings() {
    if (!m_server) return;
    m_requestSent = true;
    m_requestSentTime = SVCore::Utils::TimeUtils::GetEpochTimeMills();
    const int32_t cacheTime = m_hasSettings ? GAME_SETTINGS_REQUEST_CACHE_TIME : 0;
    // Every end of the request (also a refusal, reported at once) clears the mark.
    // A success delivered inside the call is a fresh cached copy, not the back end's answer.
    m_requesting = true;
    m_server->GetGameSettings(cacheTime);
    m_requesting = false;
}

void GameSettingsManager::ExpireLostRequest(int64_t now) {
    // The queue drops a request it may not send (no player id yet, requests
    // frozen with nothing cached) without calling back; after the refresh
    // interval the mark is given up so that the request is asked again.
    if (m_requestSent && now - m_requestSentTime > GAME_SETTINGS_REQUEST_DELAY) m_requestSent = false;
}

void GameSettingsManager::HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr&) {
    m_lastGameSettingsRequestTime = 0;
    m_hasSettings = false;
    RequestGameSettings();
}

void GameSettingsManager::InvalidateSettings() {
    m_lastGameSettingsRequestTime = 0;
    m_hasSettings = false;
}

Engine::Routine GameSettingsManager::RepeatGameSettings() {
    for (;;) {
        ExpireLostRequest(SVCore::Utils::TimeUtils::GetEpochTimeMills());
        if (!m_requestSent) break;
        co_await Engine::NextFrame();
    }
    GetGameSettings();
}

void GameSettingsManager::GetGameSettingsSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    m_requestSent = false;
    m_hasSettings = true;
    m_lastGameSettingsRequestTime = SVCore::Utils::TimeUtils::GetEpochTimeMills();
    if (!objHandler) return;
    std::shared_ptr<GameSettings> doc = objHandler->GetHelperObject<GameSettings>();
    if (!doc) doc = objHandler->GetHit<GameSettings>(GameSettings::OBJECT_ID);
    if (!doc) return;
    m_gameSettings = std::move(doc);
    m_source = m_requesting ? Source::Cache : Source::BackEnd;
    if (auto* server = SVCore::Kestrun::Server()) server->WriteOutCache();
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
}

void GameSettingsManager::GetGameSettingsCache(const SVServer::Server::ResponseHandlerPtr& objHandler) {
    m_hasSettings = true;
    if (!objHandler) return;
    if (std::shared_ptr<GameSettings> doc = objHandler->GetHit<GameSettings>(GameSettings::OBJECT_ID)) {
        m_gameSettings = std::move(doc);
        m_source = Source::Cache;
    }
}

void GameSettingsManager::GetGameSettingsFail() { m_requestSent = false; }

const char* GameSettingsManager::SourceName(Source source) {
    switch (source) {
        case Source::New: return "new document";
        case Source::Packaged: return "packaged default";
        case Source::Cache: return "cache";
        case Source::BackEnd: return "back end";
    }
    return "unknown";
}

void GameSettingsManager::InstallInBootstrap() {
    SVCore::Bootstrap::SetGameSettingsModuleFactory(
        [](Engine::Component* gameSettingsInterface) -> std::unique_ptr<SVCore::IGameSettingsModule> {
            auto manager = std::make_unique<GameSettingsManager>();
            manager->Initialise(dynamic_cast<IDelegate*>(gameSettingsInterface));
            SettingsSources::Install(manager.get());
            return manager;
        });
}

}  // namespace SVGameSettings::GameSettings
