/*
 * Builds and sends the requests of the "users" endpoint. The option classes write their fields
 * into the argument table through UpdateArgs, base arguments first, and a player id that goes into
 * the path passes through PathSegment::Escape. Creation and fetch put their request on the queue
 * they are given, while the others go through ServiceRequest::Submit. Creation also runs a hook
 * that all callers share, which lives in a static and is cleared by a reset hook.
 */
#include "backend/services/player/players_request.h"

#include <utility>

#include "backend/queue/request_queue_interface.h"
#include "backend/services/path_segment.h"
#include "backend/services/service_request.h"
#include "core/device/vendor_id.h"
#include "platform/reset_hooks.h"

namespace SVServer::Player {

namespace {

// None and empty are treated alike: neither writes the key. An update can therefore set or replace
// a field but not blank it, since a name of "" sends no "name" at all.
void AddIfSet(SVCore::Utils::JsonTable& args, const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty()) args.Set(key, *value);
}

}  // namespace

void PlayersRequest::UsersOptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    SVCore::Utils::JsonList ids;
    // The ids go in unescaped and in list order, as escaping is needed only for the path.
    for (const auto& id : m_playerIDs) ids.emplace_back(id);
    AddArg(args, "player_ids", std::move(ids));
}

// With only m_countryCode set to "SE", "country" joins the base arguments and the other eight
// fields add nothing.
void PlayersRequest::UpdateOptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    AddIfSet(args, "country", m_countryCode);
    AddIfSet(args, "facebook_auth_code", m_facebookAuthCode);
    AddIfSet(args, "facebook_id", m_facebookID);
    AddIfSet(args, "facebook_business_token", m_facebookBusinessToken);
    AddIfSet(args, "name", m_name);
    AddIfSet(args, "push_notification_token", m_notificationToken);
    AddIfSet(args, "advertising_id", m_advertisingID);
    AddIfSet(args, "vendor_id", m_vendorID);
    AddIfSet(args, "adjust_id", m_adjustID);
}

void PlayersRequest::UpdatePlayerAcquisitionDataOptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // Writing the form parses the record on demand, so it works on a copy.
    Player::Acquisition acquisition = m_acquisition;
    AddArg(args, "acquisition", acquisition.GenerateHashTable(false));
}

// All nine parameters are strings, so two swapped arguments still compile. Keep to the declared
// order, above all for the business token, which comes before the auth token.
PlayersRequest::FBAuthOptions::FBAuthOptions(std::string authPlayer, std::string facebookID,
                                             std::string businessToken, std::string authToken,
                                             std::string installID, std::string locale, std::string gameID,
                                             std::string gameEditionID, std::string gameEditionVersion)
    : m_authPlayer(std::move(authPlayer)),
      m_facebookID(std::move(facebookID)),
      m_businessToken(std::move(businessToken)),
      m_authToken(std::move(authToken)),
      m_installID(std::move(installID)),
      m_locale(std::move(locale)),
      m_gameID(std::move(gameID)),
      m_gameEditionID(std::move(gameEditionID)),
      m_gameEditionVersion(std::move(gameEditionVersion)) {}

// Unlike UpdateOptions, this writes every key even when its value is empty. Note that m_authToken
// goes out as "facebook_auth_code".
SVCore::Utils::JsonTable PlayersRequest::FBAuthOptions::GeneratePayload() const {
    SVCore::Utils::JsonTable payload;
    payload.Set("auth_player_id", m_authPlayer);
    payload.Set("facebook_id", m_facebookID);
    payload.Set("facebook_business_token", m_businessToken);
    payload.Set("facebook_auth_code", m_authToken);
    payload.Set("install_id", m_installID);
    payload.Set("locale", m_locale);
    payload.Set("game_id", m_gameID);
    payload.Set("game_edition_id", m_gameEditionID);
    payload.Set("game_edition_version", m_gameEditionVersion);
    return payload;
}

// The static is built on first use, so it exists for whoever asks first, even during static
// initialisation. The reference lets the setter and CreateUser work on the same object.
Server::ResponseCallback& PlayersRequest::NewUserCreatedServerCallback() {
    static Server::ResponseCallback s_callback;
    return s_callback;
}

namespace {
// The back-end client of a run installs the hook; a new run starts without it.
[[maybe_unused]] const bool s_resetRegistered = Platform::ResetHooks::Add(
    Platform::ResetHooks::Scope::Services, [] { PlayersRequest::SetNewUserCreatedServerCallback(nullptr); });
}  // namespace

// There is room for one hook: a new one replaces the old, and a null one clears it.
void PlayersRequest::SetNewUserCreatedServerCallback(Server::ResponseCallback callback) {
    NewUserCreatedServerCallback() = std::move(callback);
}

void PlayersRequest::CreateUser(Server::IRequestQueue& queue, const std::string& locale,
                                Server::ErrorCallback errorCallback,
                                Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback,
                                const std::optional<SVCore::Utils::JsonTable>& abGroupHashTable) {
    // The request is filled in by hand because creation has no options object to pass to Make.
    Server::Request request;
    request.method = "POST";
    request.endpoint = std::string(ENDPOINT);
    request.forceDoRequest = true;
    SVCore::Utils::JsonTable unsigned_;
    unsigned_.Set("locale", locale);
    if (abGroupHashTable) unsigned_.Set("client_ab_groups", *abGroupHashTable);
    unsigned_.Set("vendor_id", SVCore::Utils::VendorID::get());
    request.unAuthPayload = std::move(unsigned_);
    // The hook saves the new identity before the caller hears of the player.
    Server::ResponseCallback finished = [success = std::move(successCallback)](const Server::ResponseHandlerPtr& h) {
        // The hook is looked up when the answer arrives and not when the request is sent, so one
        // installed or cleared in between is what counts.
        if (const Server::ResponseCallback& hook = NewUserCreatedServerCallback()) hook(h);
        if (success) success(h);
    };
    // The wrapper is passed even when the caller gave no success callback, so the hook still runs.
    // The group id is empty and the cache time-out 0, as there are no options to take them from.
    queue.QueueRequest(std::move(request), std::string(), std::move(errorCallback), std::move(finished),
                        std::move(cacheCallback), 0, Requests::ServiceRequest::NO_RESPONSE_TIMEOUT);
}

void PlayersRequest::GetUsers(Server::IRequestQueue& queue, const std::string& authPlayerID,
                              const UsersOptions& requestOptions, Server::ErrorCallback errorCallback,
                              Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback) {
    Server::Request request = Requests::ServiceRequest::Make("GET", ENDPOINT, requestOptions);
    // An id such as "a/b" becomes "a%2Fb" and so stays one segment.
    request.uriObject = Requests::PathSegment::Escape(authPlayerID);
    request.ignoreFrozenRequestsFlag = true;
    // The answer is the player record with its push token and device ids, so it is kept out of the
    // cache file.
    request.cacheToDisk = false;
    // Queued directly, since the caller chooses the queue; an unset group id becomes an empty
    // string, as in CreateUser.
    queue.QueueRequest(std::move(request), requestOptions.requestGroupId.value_or(std::string()),
                        std::move(errorCallback), std::move(successCallback), std::move(cacheCallback),
                        requestOptions.cacheTimeOut, Requests::ServiceRequest::NO_RESPONSE_TIMEOUT);
}

void PlayersRequest::UpdateUser(const std::string& authPlayerID, const UpdateOptions& requestOptions,
                                Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                                Server::ResponseCallback cacheCallback) {
    Server::Request request = Requests::ServiceRequest::Make("PUT", ENDPOINT, requestOptions);
    request.uriObject = Requests::PathSegment::Escape(authPlayerID);
    // The answer is a player record here too, so it stays out of the cache file as in GetUsers.
    request.cacheToDisk = false;
    Requests::ServiceRequest::Submit(std::move(request), requestOptions, std::move(errorCallback),
                                     std::move(successCallback), std::move(cacheCallback));
}


void PlayersRequest::UpdatePlayerAcquisitionData(const UpdatePlayerAcquisitionDataOptions& options,
                                                 Server::ErrorCallback errorCallback,
                                                 Server::ResponseCallback successCallback) {
    Server::Request request = Requests::ServiceRequest::Make("PUT", ENDPOINT, options);
    // The id is read from the options, whose UpdateArgs does not write it, so this path segment is
    // where it goes out.
    request.uriObject = Requests::PathSegment::Escape(options.GetPlayerID());
    Requests::ServiceRequest::Submit(std::move(request), options, std::move(errorCallback),
                                     std::move(successCallback), {});
}

void PlayersRequest::FacebookaAuthenticate(const FBAuthOptions& options, Server::ErrorCallback errorCallback,
                                           Server::ResponseCallback successCallback,
                                           Server::ResponseCallback cacheCallback) {
    Server::Request request = Requests::ServiceRequest::Make("POST", ENDPOINT, options);
    // No uriObject is set for this request: the player is named by "auth_player_id" in the payload
    // and not in the path.
    request.action = std::string(FACEBOOK_AUTHENTICATE_ACTION);
    request.unAuthPayload = options.GeneratePayload();
    // Neither the request nor its answer (the player, with the business
    // token) is kept in the cache file: the codes go no further than this send.
    request.retryRequestFromDisk = false;
    request.cacheToDisk = false;
    Requests::ServiceRequest::Submit(std::move(request), options, std::move(errorCallback),
                                     std::move(successCallback), std::move(cacheCallback));
}

}  // namespace SVServer::Player
