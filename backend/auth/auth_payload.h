#pragma once
// The payload of one send and its two wire forms. The payload identifies the
// install and the player and carries the signed part: "request_data" (the JSON
// text of arguments, time and address) and "request_data_hash", the Base64
// HMAC-SHA256 of exactly that text keyed with the player's creation key.
// A GET carries the payload as query text; POST and PUT carry it as JSON body
// with "?auth_player_id=<id>" on the address.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "backend/auth/auth_details.h"
#include "backend/queue/request.h"
#include "core/json/json_value.h"

namespace SVCore::Utils {
class HMACSigner;
}

namespace HTTP {
class Request;
}

namespace SVServer::Server {

class AuthPayload {
public:
    static constexpr const char* GAME_ID = "vantrel";

    // The payload table, members in this order: "install_id", "game_id",
    // "game_edition_id", "game_edition_version", "auth_resource_variant",
    // "utc_offset", "request_data", "request_data_hash" (absent without a
    // signature), "auth_player_id" (absent while empty). Sets
    // request.requestData.uri to `uri` first. The signature is made over the
    // text sent now whenever a creation key exists (so a retry with unchanged
    // text carries the same one) and kept in request.requestHash; without a
    // key a signature kept from an earlier send is sent as it is.
    // `signer` keeps the creation key set up from one send to the next; the
    // forms without it set the key up for this one signature.
    static SVCore::Utils::JsonTable CreateAuthPayload(const AuthDetails& auth, Request& request, std::string_view uri,
                                                      std::string_view applicationVersion,
                                                      SVCore::Utils::HMACSigner& signer);
    static SVCore::Utils::JsonTable CreateAuthPayload(const AuthDetails& auth, Request& request, std::string_view uri,
                                                      std::string_view applicationVersion);
    // Query text: escaped name "=" escaped value, joined by "&"; a missing value is "null".
    static std::string SerializePayload(const SVCore::Utils::JsonTable& payload);
    // Percent-escapes everything but the unreserved characters A-Z a-z 0-9 - _ . ~
    static std::string EscapeQueryComponent(std::string_view text);

    // The HTTP request of one send to `uriPrefix` (the address without query):
    // the payload with request.unAuthPayload copied over it, as query (GET) or
    // body (other methods). Sent as HEAD, without body, when request.doHeadRequest is set.
    static std::shared_ptr<HTTP::Request> CreateHttpRequest(const AuthDetails& auth, Request& request,
                                                            std::string_view uriPrefix,
                                                            std::string_view applicationVersion,
                                                            SVCore::Utils::HMACSigner& signer);
    static std::shared_ptr<HTTP::Request> CreateHttpRequest(const AuthDetails& auth, Request& request,
                                                            std::string_view uriPrefix,
                                                            std::string_view applicationVersion);

    // A fresh install id for a start without a saved player: a seed drawn from
    // the operating system's secure random source, and the "android" edition.
    static void NewAuthPlayer(AuthDetails& auth);
    // A uniform float in [0, 1) times 100000000, truncated.
    static int32_t RandomSeed();
};

}  // namespace SVServer::Server
