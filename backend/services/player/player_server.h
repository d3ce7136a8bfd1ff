#pragma once
// The player's request service, owned by the player handler (its delegate):
// creation, fetch and the single-field updates. Every answer's first hit is
// the player; every failure reaches IDelegate::Error without details (the
// acquisition update reports to nobody).

#include <memory>
#include <optional>
#include <string>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "backend/services/player/player.h"
#include "core/json/json_value.h"

namespace SVServer::Server {
class IRequestQueue;
}

namespace SVServer::Player {

class PlayerServer : public Requests::BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void HandlePlayer(const std::shared_ptr<Player>& player,
                                  const Server::ResponseHandlerPtr& responseObjectHandler) = 0;
        // The creation answer comes along: it carries the player's helper records.
        virtual void PlayerCreated(const std::shared_ptr<Player>& player,
                                   const Server::ResponseHandlerPtr& responseObjectHandler) = 0;
        virtual void Error() = 0;
    };

    explicit PlayerServer(IDelegate* myDelegate);

    void CreatePlayer(Server::IRequestQueue& queue, const std::optional<SVCore::Utils::JsonTable>& clientABGroups);
    void GetPlayer(Server::IRequestQueue& queue, const std::string& authPlayerID);
    void UpdatePlayerAdvertisingID(const std::string& authPlayerID, const std::string& advertisingID);
    void UpdatePlayerNotificationToken(const std::string& authPlayerID, const std::string& token);
    void UpdatePlayer(const std::string& authPlayerID, const std::string& countryCode);
    void UpdatePlayerVendorID(const std::string& authPlayerID, const std::string& vendorID);
    // Adds an acquisition record to the player; its answer and failure are not looked at.
    void UpdateAcquisition(const std::string& playerID, const Player::Acquisition& acquisition);

private:
    void NewPlayerSuccess(const Server::ResponseHandlerPtr& handler);
    void GetPlayerSuccess(const Server::ResponseHandlerPtr& handler);
    void UpdatePlayerSuccess(const Server::ResponseHandlerPtr& handler);
    void Failed(const SVCore::Utils::JsonTable& error);

    // The handler that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace SVServer::Player
