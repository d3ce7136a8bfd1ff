#pragma once
// The back-end client as one module of the start-up sequence: the request
// queue (Server) and the client A/B system, built from the server interface
// component and kept together for the whole run. The start-up sequence owns
// it; the facade's server access reaches it through a handle. While it lives
// it is listed in LiveModules and its queue in Server::RequestQueueRegistry.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/abtest/client_ab_test_system.h"
#include "backend/client/server.h"
#include "backend/client/player_handler.h"
#include "core/facade/module_interfaces.h"

namespace Engine {
class Component;
}

namespace SVServer {

class ServerModule : public SVCore::IServerModule {
public:
    // Builds and starts the client; `serverInterface` may be none or any
    // component (only a ServerInterface configures the client).
    explicit ServerModule(Engine::Component* serverInterface);
    ~ServerModule() override;

    // Makes the start-up sequence build this module.
    static void InstallInBootstrap();

    Server::Server& GetServer() { return *m_server; }
    ClientAB::ClientABTestSystem& GetClientABTestSystem() { return *m_clientABTestSystem; }
    // Every module constructed and not yet destroyed, oldest first.
    static const std::vector<ServerModule*>& LiveModules() { return s_liveModules; }
    // None until StartPlayerHandler.
    Player::PlayerHandler* GetPlayerHandler() { return m_playerHandler.get(); }

    // Installs the new-user hook (the creation answer's identity is saved by
    // this client) and starts the player handler, which creates or fetches
    // the player at once. The start-up sequence does this after the core.
    void StartPlayerHandler();

    bool GetHasAuthPlayer() const override;
    std::string GetPlayerID() const override;
    std::string GetInstallID() const override;
    bool GetIsLiveEnvironment() const override;
    std::optional<std::string> GetClientABGroupIDFromTestID(const std::string& testID) const override;
    void WriteOutCache() override;
    void DoOnApplicationPause(bool paused) override;
    void DoOnApplicationQuit() override;
    // Hands the consent module to the player handler, which gives it the
    // consent record of each player answer.
    void SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) override;

private:
    std::unique_ptr<ClientAB::ClientABTestSystem> m_clientABTestSystem;
    std::unique_ptr<Server::Server> m_server;
    // Declared last: it goes before the server and the A/B system it uses.
    std::unique_ptr<Player::PlayerHandler> m_playerHandler;

    static inline std::vector<ServerModule*> s_liveModules;
};

}  // namespace SVServer
