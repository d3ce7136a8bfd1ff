#pragma once
// The one current remote settings document. It starts as the packaged default
// (or a new document without one), becomes the cached copy at the first read,
// then the back end's answer, and is refreshed by a read more than ten minutes
// after the last success answer. Every replacement swaps the whole document;
// only a success answer's is announced (GameSettingsUpdated) and written to
// the cache file. A new player forces a fetch at once.
//
// A request marked as sent is always cleared again: by the success callback,
// by the failure callback, by the failure the request service reports at
// once when the queue refuses the request (no client, arguments not encoded),
// and, for a request the queue drops without a word (no player id yet, or
// requests frozen with nothing cached), by the next read or wait more than
// the refresh interval after it was sent, which asks again.
//
// Main thread only; a read costs one clock reading and never waits.

#include <cstdint>
#include <memory>

#include "backend/events/server_events.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/services/settings/game_settings_server.h"
#include "core/facade/module_interfaces.h"
#include "engine/routine.h"

namespace SVGameSettings::GameSettings {

class GameSettings;

class GameSettingsManager : public SVCore::IGameSettingsModule, public SVServer::Requests::GameSettingsServer::IDelegate {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // The packaged default document, or none.
        virtual std::shared_ptr<GameSettings> GetGameSettings() = 0;
    };

    static constexpr int32_t GAME_SETTINGS_REQUEST_DELAY = 600000;
    static constexpr int32_t GAME_SETTINGS_REQUEST_CACHE_TIME = 540000;

    GameSettingsManager() = default;
    ~GameSettingsManager() override;
    GameSettingsManager(const GameSettingsManager&) = delete;
    GameSettingsManager& operator=(const GameSettingsManager&) = delete;

    // `del` (may be none) is asked once, here, for the packaged document.
    void Initialise(IDelegate* del);
    // The current document (never none after Initialise); may start a refresh.
    std::shared_ptr<GameSettings> GetGameSettings();
    void RequestGameSettings();
    void HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player);
    void InvalidateSettings();
    bool HasSettings() const { return m_hasSettings; }
    bool RequestSent() const { return m_requestSent; }
    // Where the current document came from.
    enum class Source { New, Packaged, Cache, BackEnd };
    Source GetSource() const { return m_source; }
    // "new document", "packaged default", "cache" or "back end".
    static const char* SourceName(Source source);
    // Waits while a request is in flight, then reads once. Hosted by a component.
    Engine::Routine RepeatGameSettings();

    void GetGameSettingsSuccess(const SVServer::Server::ResponseHandlerPtr& objHandler) override;
    void GetGameSettingsCache(const SVServer::Server::ResponseHandlerPtr& objHandler) override;
    void GetGameSettingsFail() override;

    // Makes the start-up sequence build the manager from the settings
    // interface component and install the settings sources of the core.
    static void InstallInBootstrap();

private:
    // Gives up a mark older than the refresh interval: no callback will come.
    void ExpireLostRequest(int64_t now);

    std::shared_ptr<GameSettings> m_gameSettings;
    int64_t m_lastGameSettingsRequestTime = 0;
    bool m_requestSent = false;
    // When m_requestSent was last set.
    int64_t m_requestSentTime = 0;
    bool m_hasSettings = false;
    // Set while a request is being queued: answers delivered then come from the cache.
    bool m_requesting = false;
    Source m_source = Source::New;
    // Asked only inside Initialise; not kept past it in use.
    IDelegate* m_delegate = nullptr;
    std::unique_ptr<SVServer::Requests::GameSettingsServer> m_server;
    SVCore::Events::EventToken m_newPlayerToken;
};

}  // namespace SVGameSettings::GameSettings
