/*
 * Owns the back-end client and the A/B test system and answers the core layer's questions by
 * forwarding to one of them. Installing it only stores a factory; both objects are built when that
 * factory is called with the scene component.
 */
#include "backend/queue/server_module.h"

#include "backend/interface/server_interface.h"
#include "core/bootstrap.h"
#include "engine/component.h"

namespace SVServer {

ServerModule::ServerModule(Engine::Component* serverInterface)
    : m_clientABTestSystem(std::make_unique<ClientAB::ClientABTestSystem>()),
      m_server(std::make_unique<Server::Server>()) {
    // A null component, or one that is not a ServerInterface, gives null here, and both Initialise
    // calls then receive that null.
    auto* iface = dynamic_cast<ServerInterface*>(serverInterface);
    m_clientABTestSystem->Initialise(iface);
    m_server->Initialise(iface);
}

ServerModule::~ServerModule() = default;

void ServerModule::InstallInBootstrap() {
    // The lambda captures nothing, so it can be stored and called at any later time, and each call
    // makes a separate module.
    SVCore::Bootstrap::SetServerModuleFactory(
        [](Engine::Component* serverInterface) { return std::make_unique<ServerModule>(serverInterface); });
}

// Login state is read from the player id itself, so this is false exactly when GetPlayerID would
// return an empty string.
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

}  // namespace SVServer
