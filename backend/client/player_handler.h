#pragma once
// The player of this device on the back end. At start it creates the player
// when the saved identity has no player id (the new-user hook saves the
// identity before NewPlayer is raised) and fetches it otherwise; it keeps the
// returned record for the run, reports a creation to analytics (the
// "player_created" record with the player's country and the segment ids),
// announces the record (ServerEvents::NewPlayer after a creation, GotPlayer
// after a fetch or update), keeps the advertising id and push token current
// on the back end, remembers the segment ids of the extra data and hands each
// answer's consent record to the consent module.
//
// A failed creation or fetch leaves no record for the run; the next start
// tries again. Tokens that arrive before a record are dropped.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/services/player/player_server.h"
#include "core/events/event.h"
#include "core/facade/module_interfaces.h"
#include "core/handles/module_handle.h"
#include "core/json/json_value.h"
#include "engine/ref.h"

namespace SVCore {
class DeviceSettingsManager;
}
namespace SVServer::ClientAB {
class ClientABTestSystem;
}
namespace SVServer::Server {
class Server;
}

namespace SVServer::Player {

class PlayerHandler : public PlayerServer::IDelegate {
public:
    PlayerHandler() = default;
    ~PlayerHandler() override;
    PlayerHandler(const PlayerHandler&) = delete;
    PlayerHandler& operator=(const PlayerHandler&) = delete;

    // `server` and `clientABTestSystem` are owned by the back-end client
    // module that owns this handler and outlive it.
    void Initialise(Server::Server* server, Engine::Ref<SVCore::DeviceSettingsManager> deviceSettingsManager,
                    ClientAB::ClientABTestSystem* clientABTestSystem);
    void SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) { m_gdprManager = std::move(gdprManager); }

    void HandlePlayer(const std::shared_ptr<Player>& player, const Server::ResponseHandlerPtr& handler) override;
    void PlayerCreated(const std::shared_ptr<Player>& player, const Server::ResponseHandlerPtr& handler) override;
    void Error() override {}

    void GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled, const std::string& error);
    void GotNotificationToken(const std::string& token);
    void UpdatePlayerSegments(const SVCore::Utils::JsonTable& extraData);

    const std::shared_ptr<Player>& GetPlayer() const { return m_player; }
    const std::optional<std::vector<std::string>>& GetSegmentIDs() const { return m_segmentIDs; }

private:
    void CreatePlayer(ClientAB::ClientABTestSystem* clientABTestSystem);
    void SetPlayer(const std::shared_ptr<Player>& player);
    // Hands the answer's consent record (none when it holds none) to the consent module.
    void PassConsentRecord(const Server::ResponseHandlerPtr& handler);
    std::string AuthPlayerID() const;

    std::unique_ptr<PlayerServer> m_playerServer;
    std::shared_ptr<Player> m_player;
    bool m_requestedAdvertisingIDThisBoot = false;
    // Owned by the module that owns this handler; outlives it.
    Server::Server* m_server = nullptr;
    // A component; reads as none once the engine destroyed it.
    Engine::Ref<SVCore::DeviceSettingsManager> m_deviceSettingsManager;
    std::optional<std::vector<std::string>> m_segmentIDs;
    // Reads as none once the consent module is gone.
    SVCore::ModuleHandle<SVCore::IGDPRManager> m_gdprManager;
    SVCore::Events::EventToken m_tokenSubscription;
    SVCore::Events::EventToken m_extraDataSubscription;
    // Expires with the handler; the advertising-id answer watches it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace SVServer::Player
