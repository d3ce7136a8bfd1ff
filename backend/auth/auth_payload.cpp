#include "backend/auth/auth_payload.h"

#include <array>
#include <charconv>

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

// Calls `use` with the query text of one value: a text read in place, any
// other value converted.
template <class Use>
void WithValueText(const JsonValue& value, const Use& use) {
    if (value.IsString())
        use(value.AsString().View());
    else
        use(std::string_view(ValueText(value)));
}

// Appends "name=value" pairs, escaped, joined by "&", to `out`.
void AppendQuery(std::string& out, const JsonTable& payload) {
    using SVCore::Utils::PercentEncoding;
    // Exactly the length of the query first: one allocation, no larger than it needs.
    std::size_t size = out.size() + payload.Size() * 2;
    for (const auto& [name, value] : payload) {
        size += PercentEncoding::EscapedUnreservedSize(name);
        WithValueText(value, [&](std::string_view text) { size += PercentEncoding::EscapedUnreservedSize(text); });
    }
    out.reserve(size);
    bool first = true;
    for (const auto& [name, value] : payload) {
        if (!first) out += '&';
        first = false;
        PercentEncoding::AppendEscapedUnreserved(out, name);
        out += '=';
        WithValueText(value, [&](std::string_view text) { PercentEncoding::AppendEscapedUnreserved(out, text); });
    }
}

// The payload's members in their order (see the header), each handed to
// `add` as a name and a text or a 64-bit number; signs the request on the
// way. `requestData` holds the signed text for as long as the caller reads it.
template <class Add>
void ForEachMember(const AuthDetails& auth, Request& request, std::string_view uri, std::string_view applicationVersion,
                   SVCore::Utils::HMACSigner& signer, std::string& requestData, Add& add) {
    // Assigned in place: a retry writes the same address into the room it already has.
    request.requestData.uri.assign(uri);
    requestData = request.requestData.GetJson();

    add("install_id", std::string_view(auth.authInstallId()));
    add("game_id", std::string_view(AuthPayload::GAME_ID));
    add("game_edition_id", std::string_view(auth.authGameEditionId()));
    add("game_edition_version", applicationVersion);
    add("auth_resource_variant", std::string_view(auth.authResourceVariant()));
    add("utc_offset", request.utcOffset);
    add("request_data", std::string_view(requestData));

    // Signed over the text sent now: when the text changed since an earlier
    // send (another address after an environment change), the kept signature
    // would no longer match it.
    if (!auth.authCreationKey().empty())
        request.requestHash = signer.GetHMAC(auth.authCreationKey(), requestData);
    if (request.requestHash) add("request_data_hash", std::string_view(*request.requestHash));
    if (!auth.authPlayerId().empty()) add("auth_player_id", std::string_view(auth.authPlayerId()));
}

// The members as a table.
struct AddToTable {
    JsonTable& payload;
    void operator()(std::string_view name, std::string_view text) const { payload.Set(name, JsonValue(text)); }
    void operator()(std::string_view name, int64_t number) const { payload.Set(name, JsonValue(number)); }
};

// The members as query texts, read in place (numbers written into the member).
struct AddToQuery {
    struct Member {
        std::string_view name, text;
        char number[24];
    };
    std::array<Member, 9> members;
    std::size_t count = 0;

    void operator()(std::string_view name, std::string_view text) { members.at(count++) = {name, text, {}}; }
    void operator()(std::string_view name, int64_t number) {
        Member& m = members.at(count++);
        m.name = name;
        const auto written = std::to_chars(m.number, m.number + sizeof m.number, number);
        m.text = std::string_view(m.number, static_cast<std::size_t>(written.ptr - m.number));
    }
    // Length of the "name=text" pairs, escaped, joined by "&".
    std::size_t Size() const {
        using SVCore::Utils::PercentEncoding;
        std::size_t size = count > 0 ? 2 * count - 1 : 0;
        for (std::size_t i = 0; i < count; ++i)
            size += PercentEncoding::EscapedUnreservedSize(members[i].name) +
                    PercentEncoding::EscapedUnreservedSize(members[i].text);
        return size;
    }
    // Appends the pairs to `out` (which the caller sized).
    void AppendTo(std::string& out) const {
        using SVCore::Utils::PercentEncoding;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) out += '&';
            PercentEncoding::AppendEscapedUnreserved(out, members[i].name);
            out += '=';
            PercentEncoding::AppendEscapedUnreserved(out, members[i].text);
        }
    }
};

}  // namespace

JsonTable AuthPayload::CreateAuthPayload(const AuthDetails& auth, Request& request, std::string_view uri,
                                         std::string_view applicationVersion) {
    SVCore::Utils::HMACSigner signer;
    return CreateAuthPayload(auth, request, uri, applicationVersion, signer);
}

JsonTable AuthPayload::CreateAuthPayload(const AuthDetails& auth, Request& request, std::string_view uri,
                                         std::string_view applicationVersion, SVCore::Utils::HMACSigner& signer) {
    JsonTable payload;
    std::string requestData;
    AddToTable add{payload};
    ForEachMember(auth, request, uri, applicationVersion, signer, requestData, add);
    return payload;
}

std::string AuthPayload::EscapeQueryComponent(std::string_view text) {
    return SVCore::Utils::PercentEncoding::EscapeUnreserved(text);
}

std::string AuthPayload::SerializePayload(const JsonTable& payload) {
    std::string query;
    AppendQuery(query, payload);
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
    std::string method = request.doHeadRequest ? "HEAD" : request.method;
    if (request.method == "GET" && !request.unAuthPayload) {
        // The common case, written straight from the members without a table,
        // into an address allocated once at its exact length.
        std::string requestData;
        AddToQuery query;
        ForEachMember(auth, request, uriPrefix, applicationVersion, signer, requestData, query);
        std::string uri;
        uri.reserve(uriPrefix.size() + 1 + query.Size());
        uri += uriPrefix;
        uri += '?';
        query.AppendTo(uri);
        return std::make_shared<HTTP::Request>(std::move(method), std::move(uri));
    }
    std::string uri(uriPrefix);

    JsonTable payload = CreateAuthPayload(auth, request, uriPrefix, applicationVersion, signer);
    if (request.unAuthPayload)
        for (const auto& [name, value] : *request.unAuthPayload) payload.Set(name, value);

    if (request.method == "GET") {
        uri += '?';
        AppendQuery(uri, payload);
        return std::make_shared<HTTP::Request>(std::move(method), std::move(uri));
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
