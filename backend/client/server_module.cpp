/*
 * Ties the request queue, the client A/B system and the player handler into one module and
 * forwards the start-up sequence's calls to them. The constructor starts the A/B system and the
 * queue, then lists the module; StartPlayerHandler is a separate step that the installed factory
 * runs right after construction. The identity queries read the queue's auth player at each call,
 * so the module keeps no copy that could go stale.
 */
#include "backend/client/server_module.h"

#include <utility>

#include "backend/client/server_interface.h"
#include "backend/queue/request_queue_registry.h"
#include "backend/services/player/players_request.h"
#include "core/bootstrap.h"
#include "core/device/device_settings_manager.h"
#include "core/facade/kestrun.h"
#include "engine/component.h"

namespace SVServer {

ServerModule::ServerModule(Engine::Component* serverInterface)
    : m_clientABTestSystem(std::make_unique<ClientAB::ClientABTestSystem>()),
      m_server(std::make_unique<Server::Server>()) {
    // The cast gives null for a null component and for one of another type; both start the client
    // without an A/B asset or a delegate.
    auto* iface = dynamic_cast<ServerInterface*>(serverInterface);
    m_clientABTestSystem->Initialise(iface ? iface->GetClientAB() : nullptr);
    m_server->Initialise(iface);
    // Listed only after both Initialise calls: if one threw, the destructor would not run and a
    // pointer listed earlier would dangle.
    s_liveModules.push_back(this);
    Server::RequestQueueRegistry::Add(*this, *m_server);
}

ServerModule::~ServerModule() {
    // Both lists drop the module while its members still exist, since members are destroyed only
    // after this body.
    Server::RequestQueueRegistry::Remove(*this);
    std::erase(s_liveModules, this);
    // The hook names this client's queue; it goes with the client.
    if (m_playerHandler) Player::PlayersRequest::SetNewUserCreatedServerCallback({});
}

void ServerModule::StartPlayerHandler() {
    // A second call does nothing, so the hook and the handler are set up once per module.
    if (m_playerHandler) return;
    Server::Server* server = m_server.get();
    // Set before the handler's Initialise, which may create the player at once. The lambda holds a
    // raw server pointer, so the hook must be cleared before m_server is destroyed.
    Player::PlayersRequest::SetNewUserCreatedServerCallback(
        [server](const Server::ResponseHandlerPtr& handler) { server->SaveNewPlayerCreatedAuthDetails(handler); });
    Engine::Ref<SVCore::DeviceSettingsManager> deviceSettings;
    if (auto* core = SVCore::Kestrun::Core()) deviceSettings = core->GetDeviceSettingsManager();
    m_playerHandler = std::make_unique<Player::PlayerHandler>();
    m_playerHandler->Initialise(server, deviceSettings, m_clientABTestSystem.get());
}

void ServerModule::InstallInBootstrap() {
    SVCore::Bootstrap::SetServerModuleFactory(
        [](Engine::Component* serverInterface) -> std::unique_ptr<SVCore::IServerModule> {
            auto module = std::make_unique<ServerModule>(serverInterface);
            module->StartPlayerHandler();
            return module;
        });
}

bool ServerModule::GetHasAuthPlayer() const { return !m_server->GetAuthPlayer().authPlayerId().empty(); }

std::string ServerModule::GetPlayerID() const { return m_server->GetAuthPlayer().authPlayerId(); }

std::string ServerModule::GetInstallID() const { return m_server->GetAuthPlayer().authInstallId(); }

bool ServerModule::GetIsLiveEnvironment() const { return m_server->IsCurrentEnvironmentLive(); }

std::optional<std::string> ServerModule::GetClientABGroupIDFromTestID(const std::string& testID) const {
    return m_clientABTestSystem->GetGroupIDFromTestID(testID);
}

void ServerModule::WriteOutCache() { m_server->WriteOutCache(false); }

void ServerModule::DoOnApplicationPause(bool paused) { m_server->DoOnApplicationPause(paused); }

void ServerModule::DoOnApplicationQuit() { m_server->DoOnApplicationQuit(); }

void ServerModule::SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) {
    // Takes effect only after StartPlayerHandler; before that there is no handler to receive the
    // handle.
    if (m_playerHandler) m_playerHandler->SetGDPRManager(std::move(gdprManager));
}

}  // namespace SVServer
