#include "backend/auth/auth_payload.h"


#include "backend/http/http_request.h"
#include "backend/model/json.h"
#include "core/text/percent_encoding.h"
#include "core/utils/hmac_signer.h"
#include "platform/codec/crypto.h"

namespace SVServer::Server {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

std::string ValueText(const JsonValue& value) {
    switch (value.GetKind()) {
        case JsonValue::Kind::None: return "null";
        case JsonValue::Kind::Bool: return value.AsBool() ? "true" : "false";
        case JsonValue::Kind::Int: return std::to_string(value.AsInt());
        case JsonValue::Kind::Long: return std::to_string(value.AsLong());
        case JsonValue::Kind::String: return value.AsString();
        default: return JSON::JsonEncode(value).value_or("null");  // floats, lists and tables as JSON text
    }
}

}  // namespace

JsonTable AuthPayload::CreateAuthPayload(const AuthDetails& auth, Request& request, std::string_view uri,
                                         std::string_view applicationVersion) {
    SVCore::Utils::HMACSigner signer;
    return CreateAuthPayload(auth, request, uri, applicationVersion, signer);
}

JsonTable AuthPayload::CreateAuthPayload(const AuthDetails& auth, Request& request, std::string_view uri,
                                         std::string_view applicationVersion, SVCore::Utils::HMACSigner& signer) {
    request.requestData.uri = std::string(uri);
    std::string requestData = request.requestData.GetJson();

    JsonTable payload;
    payload.Set("install_id", auth.authInstallId());
    payload.Set("game_id", GAME_ID);
    payload.Set("game_edition_id", auth.authGameEditionId());
    payload.Set("game_edition_version", std::string(applicationVersion));
    payload.Set("auth_resource_variant", auth.authResourceVariant());
    payload.Set("utc_offset", request.utcOffset);
    payload.Set("request_data", requestData);

    // Signed over the text sent now: when the text changed since an earlier
    // send (another address after an environment change), the kept signature
    // would no longer match it.
    if (!auth.authCreationKey().empty())
        request.requestHash = signer.GetHMAC(auth.authCreationKey(), requestData);
    if (request.requestHash) payload.Set("request_data_hash", *request.requestHash);
    if (!auth.authPlayerId().empty()) payload.Set("auth_player_id", auth.authPlayerId());
    return payload;
}

std::string AuthPayload::EscapeQueryComponent(std::string_view text) {
    return SVCore::Utils::PercentEncoding::EscapeUnreserved(text);
}

std::string AuthPayload::SerializePayload(const JsonTable& payload) {
    std::string query;
    for (const auto& [name, value] : payload) {
        if (!query.empty()) query += '&';
        query += EscapeQueryComponent(name);
        query += '=';
        query += EscapeQueryComponent(ValueText(value));
    }
    return query;
}

std::shared_ptr<HTTP::Request> AuthPayload::CreateHttpRequest(const AuthDetails& auth, Request& request,
                                                              std::string_view uriPrefix,
                                                              std::string_view applicationVersion) {
    SVCore::Utils::HMACSigner signer;
    return CreateHttpRequest(auth, request, uriPrefix, applicationVersion, signer);
}

std::shared_ptr<HTTP::Request> AuthPayload::CreateHttpRequest(const AuthDetails& auth, Request& request,
                                                              std::string_view uriPrefix,
                                                              std::string_view applicationVersion,
                                                              SVCore::Utils::HMACSigner& signer) {
    JsonTable payload = CreateAuthPayload(auth, request, uriPrefix, applicationVersion, signer);
    if (request.unAuthPayload)
        for (const auto& [name, value] : *request.unAuthPayload) payload.Set(name, value);

    std::string method = request.doHeadRequest ? "HEAD" : request.method;
    std::string uri(uriPrefix);
    if (request.method == "GET") {
        uri += '?';
        uri += SerializePayload(payload);
        return std::make_shared<HTTP::Request>(method, uri);
    }
    if (!auth.authPlayerId().empty()) {
        uri += "?auth_player_id=";
        uri += EscapeQueryComponent(auth.authPlayerId());
    }
    // A HEAD answer has no body to wait for, so it sends none either.
    if (method == "HEAD") return std::make_shared<HTTP::Request>(method, uri);
    return std::make_shared<HTTP::Request>(method, uri, payload);
}

int32_t AuthPayload::RandomSeed() {
    Platform::Crypto::Bytes bytes = Platform::Crypto::SecureRandomBytes(4);
    uint32_t bits = 0;
    for (uint8_t b : bytes) bits = (bits << 8) | b;
    // 24 random bits give every float of [0, 1) with step 2^-24 exactly.
    float unit = static_cast<float>(bits >> 8) / 16777216.0f;
    float product = unit * 100000000.0f;
    return static_cast<int32_t>(product);
}

void AuthPayload::NewAuthPlayer(AuthDetails& auth) {
    auth.initAuthInstallId(RandomSeed());
    auth.SetAuthGameEditionId(AuthDetails::EDITION_ANDROID);
}

}  // namespace SVServer::Server
