#pragma once
// A small back end on cpp-httplib for the client's tests (and for trying the
// game by hand, see loopback_backend_main.cpp). It listens on 127.0.0.1, speaks
// the answer envelope {"response": "<JSON text of {status, resources, time}>"},
// creates players on POST users and issues their creation keys, links a
// player to a social-network account on POST users/facebook-authenticate
// (answered 205 with the player), checks the
// request signature of every other request against the key it issued (over the
// exact "request_data" text received), answers GET/PUT users/<id> from its own
// player records and everything else from resource handlers or fixture files.
//
// It is a strict peer: every request must carry what a real back end demands
// (see loopback_request_rules.h). A request that breaks a rule is answered
// 400 "Bad request: <the rules broken>", one without a valid signature 401
// "Unauthorized: <why>"; both are recorded in BackendRequest::violations. It
// reads and writes JSON with nlohmann/json, never with the client's codecs.
//
// Resources: fixture files <dir>/<path>.json (the folder given to the
// constructor or SetFixturesDir), in-memory fixtures, a handler per endpoint
// on one back end (SetResourceHandler), or a handler that every back end
// starts with, registered once from a file of its own:
//
//     static TestSupport::LoopbackResource s_bank("bank", [](const BackendRequest& r, LoopbackBackend& b) {
//         ...; return answer;
//     });
//
// Tests can script answers (a status code, a delay, a raw body), add resource
// handlers of their own and read back every request it saw. All public methods
// are safe to call from any thread while the server runs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/json/json_value.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace TestSupport {

// One request as the back end received it, with what it answered.
struct BackendRequest {
    enum class Signature {
        None,     // not checked: player creation (POST users) is unsigned
        Valid,    // the hash matches the player's creation key over the received text
        Invalid,  // missing or wrong hash, unknown player, or a "uri" that is not this address
    };

    std::string method;
    std::string path;    // decoded path without query, e.g. "/users/5f0c..."
    std::string target;  // the request target as sent, query included
    std::vector<std::pair<std::string, std::string>> query;    // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;  // as received
    std::string body;
    // Query members (GET, HEAD) or the JSON body object (other methods); query
    // members are all texts.
    SVCore::Utils::JsonTable payload;
    std::string requestDataText;  // the exact "request_data" text; empty when absent
    std::optional<std::string> requestDataHash;
    std::string playerId;  // "auth_player_id" of the payload
    bool bodyIsObject = false;  // the body parsed as a JSON object
    Signature signature = Signature::None;
    std::string signatureError;  // why the signature was refused
    // Every rule the request broke, the signature's refusal included; empty for a sound request.
    std::vector<std::string> violations;

    int httpStatus = 0;      // the HTTP status answered
    int code = 0;            // the envelope's status code (0 when a raw body was sent)
    std::string answerBody;  // the body answered

    // First query value under `name`, or none.
    std::optional<std::string> Query(std::string_view name) const;
    // First header value under `name` (case-insensitive), or none.
    std::optional<std::string> Header(std::string_view name) const;
    // The decoded "request_data" table, or none when absent or not a table.
    SVCore::Utils::JsonValue RequestData() const;
};

// A player the back end knows.
struct BackendPlayer {
    std::string id;
    std::string creationKey;
    std::string installId;
    std::string locale;
    SVCore::Utils::JsonValue clientAbGroups;  // as sent at creation, none when absent
    std::string socialAccountId;              // "facebook_id" of the last authentication
    SVCore::Utils::JsonTable record;          // the "player" record answered for it
    // The player's consent elements ({"consent_id", "status", "device_time"}),
    // one per consent id; none until one is kept or a test sets them. While
    // set, every users answer about the player carries them as its
    // "gdpr_consent_record" helper (loopback_gdpr_resources.cpp).
    std::optional<SVCore::Utils::JsonList> consents;
};

// What the back end answers to one request (status and "resources").
struct BackendAnswer {
    int code = 200;
    std::string message = "OK";
    SVCore::Utils::JsonTable resources;
    // HTTP status of the answer; 0 picks one from `code`: 200 for a success
    // code, the code itself for 4xx/5xx, otherwise 200.
    int httpStatus = 0;

    static BackendAnswer Error(int code, std::string message);
};

// A canned reaction to requests matching `method` and `path`.
struct ScriptedAnswer {
    std::string method;  // "GET", "POST", ...; empty matches any
    std::string path;    // decoded path without query ("/users"); empty matches any
    // Answer this status code (HTTP status and envelope code) instead of handling the request.
    std::optional<int> status;
    // HTTP status to send instead (with `status`, `body`, or on its own for a handled request).
    std::optional<int> httpStatus;
    std::string message = "Scripted";  // status message of a scripted status
    // Waited before answering (on the server's thread).
    std::chrono::milliseconds delay{0};
    // Sent verbatim instead of the envelope (a malformed body, a gateway error...).
    std::optional<std::string> body;
    // How many matching requests this applies to; 0 or less: every one.
    int times = 1;

    // Answer `status` (HTTP and envelope) to the next `times` matching requests.
    static ScriptedAnswer Status(std::string method, std::string path, int status, int times = 1);
    // Send `body` verbatim with `httpStatus`.
    static ScriptedAnswer RawBody(std::string method, std::string path, int httpStatus, std::string body,
                                  int times = 1);
    // Wait `delay`, then handle the request as usual.
    static ScriptedAnswer Delay(std::string method, std::string path, std::chrono::milliseconds delay,
                                int times = 1);
};

class LoopbackBackend;
using LoopbackResourceHandler = std::function<BackendAnswer(const BackendRequest& request, LoopbackBackend& backend)>;

// Registers, at static initialisation, a resource handler that every back end
// made afterwards starts with (SetResourceHandler still replaces it).
class LoopbackResource {
public:
    LoopbackResource(std::string endpoint, LoopbackResourceHandler handler);
};

class LoopbackBackend {
public:
    using ResourceHandler = LoopbackResourceHandler;

    LoopbackBackend();
    explicit LoopbackBackend(std::string fixturesDir);
    // Stops the server.
    ~LoopbackBackend();
    LoopbackBackend(const LoopbackBackend&) = delete;
    LoopbackBackend& operator=(const LoopbackBackend&) = delete;

    // Listens on 127.0.0.1:port (0: a free port); false when it cannot bind.
    bool Start(int port = 0);
    // Stops listening, ends scripted delays and joins the server's threads.
    void Stop();
    bool IsRunning() const;
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>/".
    std::string BaseUri() const;

    // ---- Records ----
    // Fixture files are <dir>/<path>.json holding the "resources" object; a
    // request for /a/b/c is answered by a/b/c.json, else a/b.json, else a.json.
    void SetFixturesDir(std::string dir);
    // An in-memory fixture for `path` ("bank", "vantrel/levels"), taking
    // precedence over the files; `resourcesJson` must be a JSON object.
    bool SetFixture(std::string path, std::string_view resourcesJson);
    void ClearFixtures();
    // Answers every request whose first path segment is `endpoint` (the built-in
    // "users" handling included), after the signature was accepted.
    void SetResourceHandler(std::string endpoint, ResourceHandler handler);
    // The fixture answer for the request's path (404 without one); resource
    // handlers may fall back to it.
    BackendAnswer AnswerFromFixtures(const BackendRequest& request) const;

    // ---- Players ----
    // Adds a known player (e.g. an identity saved by an earlier run).
    BackendPlayer AddPlayer(std::string id, std::string creationKey);
    std::optional<BackendPlayer> FindPlayer(std::string_view id) const;
    std::vector<BackendPlayer> Players() const;
    // Members that every player created from now on starts its record with
    // (over the defaults), and the "extra_data" of its creation answer (e.g.
    // {"segment_ids": [...]}); empty tables: none.
    void SetNewPlayerTemplate(SVCore::Utils::JsonTable recordMembers, SVCore::Utils::JsonTable extraData);
    // Replaces or adds one member of a player's record.
    bool SetPlayerField(std::string_view id, std::string key, SVCore::Utils::JsonValue value);
    // The player's consent elements (none: its answers carry no consent
    // record), e.g. an "admin_revoked" one or other times; false for an unknown player.
    bool SetPlayerConsents(std::string_view id, std::optional<SVCore::Utils::JsonList> consents);
    // Keeps one consent element for the player, replacing the one of the same
    // consent id; false for an unknown player.
    bool KeepPlayerConsent(std::string_view id, SVCore::Utils::JsonTable element);

    // ---- Behaviour ----
    void Script(ScriptedAnswer answer);
    void ClearScripts();
    // When off, unsigned or wrongly signed requests are served anyway (their
    // signature is still checked and recorded).
    void SetRequireSignatures(bool require);
    // When off, requests that break a rule of loopback_request_rules.h are
    // served anyway (the rules broken are still recorded). On by default.
    void SetStrict(bool strict);
    // The application version requests must name; none (the default) takes any.
    void SetExpectedEditionVersion(std::optional<std::string> version);
    // Added to the server's clock ("time" of every answer).
    void SetServerTimeOffset(int64_t millis);
    int64_t ServerNowMillis() const;

    // ---- Observation ----
    std::vector<BackendRequest> Requests() const;
    std::size_t RequestCount() const;
    // Waits until at least `count` requests were answered; false on time-out.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearRequests();
    // Called (on a server thread) after each answer.
    void SetObserver(std::function<void(const BackendRequest&)> observer);

    // The signature the back end expects: Base64 HMAC-SHA256 keyed with the
    // creation key over the bytes of the request_data text.
    static std::string Sign(std::string_view creationKey, std::string_view requestDataText);

private:
    void Handle(const httplib::Request& req, httplib::Response& res);
    BackendRequest Receive(const httplib::Request& req) const;
    std::optional<ScriptedAnswer> TakeScript(const BackendRequest& request);
    bool CheckSignature(BackendRequest& request) const;
    BackendAnswer Dispatch(const BackendRequest& request);
    BackendAnswer HandleUsers(const BackendRequest& request);
    BackendAnswer CreatePlayer(const BackendRequest& request);
    BackendAnswer AuthenticateWithSocialAccount(const BackendRequest& request);
    std::optional<std::string> FindFixture(const std::vector<std::string>& segments) const;
    // Adds the player's "gdpr_consent_record" helper to a users answer when it has consents.
    static void AddConsentRecord(BackendAnswer& answer, const BackendPlayer& player, int64_t now);
    std::string Envelope(const BackendAnswer& answer) const;
    bool SleepUnlessStopping(std::chrono::milliseconds delay);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_listenThread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::string m_fixturesDir;
    std::map<std::string, std::string> m_fixtures;
    std::map<std::string, ResourceHandler> m_handlers;
    std::map<std::string, BackendPlayer, std::less<>> m_players;
    SVCore::Utils::JsonTable m_newPlayerMembers;
    SVCore::Utils::JsonTable m_newPlayerExtraData;
    std::vector<ScriptedAnswer> m_scripts;
    std::vector<BackendRequest> m_requests;
    std::function<void(const BackendRequest&)> m_observer;
    bool m_requireSignatures = true;
    bool m_strict = true;
    std::optional<std::string> m_editionVersion;
    int64_t m_timeOffset = 0;
};

}  // namespace TestSupport
