#pragma once
// The requests of the "users" endpoint: create the player, fetch it, update
// its advertising id, push token, country or vendor id, add an acquisition
// record, and authenticate it with a social-network account. The creation
// answer first runs the new-user hook (the back-end client saves the new
// identity there), then the caller's callback.
//
// The social-network codes and tokens of FBAuthOptions travel only in the
// body of their one send: they are kept out of the signed arguments (and so
// out of the queue key and the object cache), and the request is never kept
// in the cache file for a later run, so no copy of them reaches the disk.

#include <optional>
#include <string>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/player/player.h"
#include "backend/services/base_options.h"
#include "core/json/json_value.h"

namespace SVServer::Server {
class IRequestQueue;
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

    class UpdatePlayerAcquisitionDataOptions : public Requests::BaseOptions {
    public:
        UpdatePlayerAcquisitionDataOptions(std::string playerID, Player::Acquisition acquisition)
            : m_playerID(std::move(playerID)), m_acquisition(std::move(acquisition)) {}
        const std::string& GetPlayerID() const { return m_playerID; }
        // "acquisition": every field of the record, none as null.
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;
        std::string m_playerID;
        Player::Acquisition m_acquisition;
    };

    // Adds no signed argument of its own: everything it holds goes out
    // unsigned, beside the signed part, as GeneratePayload gives it.
    class FBAuthOptions : public Requests::BaseOptions {
    public:
        FBAuthOptions(std::string authPlayer, std::string facebookID, std::string businessToken,
                      std::string authToken, std::string installID, std::string locale, std::string gameID,
                      std::string gameEditionID, std::string gameEditionVersion);
        // "auth_player_id", "facebook_id", "facebook_business_token",
        // "facebook_auth_code", "install_id", "locale", "game_id",
        // "game_edition_id", "game_edition_version", in this order.
        SVCore::Utils::JsonTable GeneratePayload() const;
        std::string m_authPlayer, m_facebookID, m_businessToken, m_authToken, m_installID, m_locale, m_gameID,
            m_gameEditionID, m_gameEditionVersion;
    };

    // Forced past the missing player id; "locale", "client_ab_groups" (only
    // with a table) and "vendor_id" go beside the signed part.
    static void CreateUser(Server::IRequestQueue& queue, const std::string& locale,
                           Server::ErrorCallback errorCallback,
                           Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback,
                           const std::optional<SVCore::Utils::JsonTable>& abGroupHashTable);
    // GET users/(player id); exempt from the back end's freeze.
    static void GetUsers(Server::IRequestQueue& queue, const std::string& authPlayerID,
                         const UsersOptions& requestOptions,
                         Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                         Server::ResponseCallback cacheCallback);
    // PUT users/(player id) through the facade's server access.
    static void UpdateUser(const std::string& authPlayerID, const UpdateOptions& requestOptions,
                           Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                           Server::ResponseCallback cacheCallback);

    // PUT users/(the options' player id) through the facade's server access.
    static void UpdatePlayerAcquisitionData(const UpdatePlayerAcquisitionDataOptions& options,
                                            Server::ErrorCallback errorCallback,
                                            Server::ResponseCallback successCallback);
    // POST users/facebook-authenticate through the facade's server access.
    static void FacebookaAuthenticate(const FBAuthOptions& options, Server::ErrorCallback errorCallback,
                                      Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback);
    static constexpr const char* FACEBOOK_AUTHENTICATE_ACTION = "facebook-authenticate";

    // The new-user hook (the back-end client installs it; a new run starts without it).
    static void SetNewUserCreatedServerCallback(Server::ResponseCallback callback);

private:
    static Server::ResponseCallback& NewUserCreatedServerCallback();
};

}  // namespace SVServer::Player
