#pragma once
// The requests of the "users" endpoint: create the player, fetch it, update
// its advertising id, push token, country or vendor id. The creation answer
// first runs the new-user hook (the back-end client saves the new identity
// there), then the caller's callback.

#include <optional>
#include <string>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"
#include "core/json/json_value.h"

namespace SVServer::Server {
class Server;
}

namespace SVServer::Player {

class PlayersRequest {
public:
    static constexpr const char* ENDPOINT = "users";

    class UsersOptions : public Requests::BaseOptions {
    public:
        explicit UsersOptions(std::vector<std::string> playerIDs) : m_playerIDs(std::move(playerIDs)) {}
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;
        std::vector<std::string> m_playerIDs;
    };

    class UpdateOptions : public Requests::BaseOptions {
    public:
        UpdateOptions() = default;
        // Each one that is neither none nor empty is sent.
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;
        std::optional<std::string> m_countryCode, m_facebookAuthCode, m_facebookBusinessToken, m_name, m_facebookID,
            m_notificationToken, m_advertisingID, m_vendorID, m_adjustID;
    };

    // Forced past the missing player id; "locale", "client_ab_groups" (only
    // with a table) and "vendor_id" go beside the signed part.
    static void CreateUser(Server::Server& server, const std::string& locale, Server::ErrorCallback errorCallback,
                           Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback,
                           const std::optional<SVCore::Utils::JsonTable>& abGroupHashTable);
    // GET users/(player id); exempt from the back end's freeze.
    static void GetUsers(Server::Server& server, const std::string& authPlayerID, const UsersOptions& requestOptions,
                         Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                         Server::ResponseCallback cacheCallback);
    // PUT users/(player id) through the facade's server access.
    static void UpdateUser(const std::string& authPlayerID, const UpdateOptions& requestOptions,
                           Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                           Server::ResponseCallback cacheCallback);

    // The new-user hook (the back-end client installs it; cleared by the engine reset).
    static void SetNewUserCreatedServerCallback(Server::ResponseCallback callback);

private:
    static Server::ResponseCallback& NewUserCreatedServerCallback();
};

}  // namespace SVServer::Player
