/*
 * Sends the player's requests through PlayersRequest and hands the first hit of each watched
 * answer, read as a Player, to the delegate. Creation and fetch run on a queue given by the
 * caller, while the updates take none. Creation ends in PlayerCreated, a fetch or a single-field
 * update in HandlePlayer.
 */
#include "backend/services/player/player_server.h"

#include "backend/cache/response_object_handler.h"
#include "backend/services/player/player.h"
#include "backend/services/player/players_request.h"
#include "core/facade/kestrun.h"
#include "engine/type_name.h"

namespace SVServer::Player {

PlayerServer::PlayerServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<PlayerServer>()), m_delegate(myDelegate) {}

void PlayerServer::CreatePlayer(Server::IRequestQueue& queue,
                                const std::optional<SVCore::Utils::JsonTable>& clientABGroups) {
    std::string locale;
    // Without a core, or when it knows no language code, the locale stays empty and the player is
    // still created.
    if (auto* core = SVCore::Kestrun::Core()) locale = core->DeviceGetLanguageCode().value_or(std::string());
    PlayersRequest::CreateUser(queue, locale, Bind(&PlayerServer::Failed), Bind(&PlayerServer::NewPlayerSuccess), {},
                               clientABGroups);
}

void PlayerServer::GetPlayer(Server::IRequestQueue& queue, const std::string& authPlayerID) {
    // The id is used twice: as the path segment and as the only entry of "player_ids".
    PlayersRequest::GetUsers(queue, authPlayerID, PlayersRequest::UsersOptions({authPlayerID}),
                             Bind(&PlayerServer::Failed), Bind(&PlayerServer::GetPlayerSuccess), {});
}

void PlayerServer::UpdatePlayerAdvertisingID(const std::string& authPlayerID, const std::string& advertisingID) {
    PlayersRequest::UpdateOptions options;
    // Only the field set here is sent. An empty id is left out by UpdateOptions::UpdateArgs, so it
    // can't clear the value the back end holds.
    options.m_advertisingID = advertisingID;
    PlayersRequest::UpdateUser(authPlayerID, options, Bind(&PlayerServer::Failed),
                               Bind(&PlayerServer::UpdatePlayerSuccess), {});
}

void PlayerServer::UpdatePlayerNotificationToken(const std::string& authPlayerID, const std::string& token) {
    PlayersRequest::UpdateOptions options;
    options.m_notificationToken = token;
    PlayersRequest::UpdateUser(authPlayerID, options, Bind(&PlayerServer::Failed),
                               Bind(&PlayerServer::UpdatePlayerSuccess), {});
}

// Of the player's fields, only the country is sent.
void PlayerServer::UpdatePlayer(const std::string& authPlayerID, const std::string& countryCode) {
    PlayersRequest::UpdateOptions options;
    options.m_countryCode = countryCode;
    PlayersRequest::UpdateUser(authPlayerID, options, Bind(&PlayerServer::Failed),
                               Bind(&PlayerServer::UpdatePlayerSuccess), {});
}

void PlayerServer::UpdatePlayerVendorID(const std::string& authPlayerID, const std::string& vendorID) {
    PlayersRequest::UpdateOptions options;
    options.m_vendorID = vendorID;
    PlayersRequest::UpdateUser(authPlayerID, options, Bind(&PlayerServer::Failed),
                               Bind(&PlayerServer::UpdatePlayerSuccess), {});
}

void PlayerServer::UpdateAcquisition(const std::string& playerID, const Player::Acquisition& acquisition) {
    // The options take their own copy of the record, and the two empty callbacks are why neither
    // outcome reaches the delegate.
    PlayersRequest::UpdatePlayerAcquisitionData(
        PlayersRequest::UpdatePlayerAcquisitionDataOptions(playerID, acquisition), {}, {});
}

void PlayerServer::NewPlayerSuccess(const Server::ResponseHandlerPtr& handler) {
    // A null handler ends the call here without a word to the delegate, not even Error.
    if (m_delegate && handler) m_delegate->PlayerCreated(handler->GetHitFromIndex<Player>(0), handler);
}

void PlayerServer::GetPlayerSuccess(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate && handler) m_delegate->HandlePlayer(handler->GetHitFromIndex<Player>(0), handler);
}

// Ends as a fetch does, so the delegate can't tell from the call which of the two was answered.
void PlayerServer::UpdatePlayerSuccess(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate && handler) m_delegate->HandlePlayer(handler->GetHitFromIndex<Player>(0), handler);
}

// The error table is dropped, so the delegate learns only that some request failed, not which one.
void PlayerServer::Failed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->Error();
}

}  // namespace SVServer::Player
