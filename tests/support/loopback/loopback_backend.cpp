#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_ledger.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/codec/crypto.h"
#include "tests/support/loopback/loopback_json.h"
#include "tests/support/loopback/loopback_request_rules.h"

namespace TestSupport {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

constexpr const char* PLAYER_TYPE_ID = "player";
constexpr const char* USERS_ENDPOINT = "users";
constexpr const char* FACEBOOK_AUTHENTICATE = "facebook-authenticate";

// The sizes are compared first because std::equal with three iterators would read past the end of
// a shorter b. The casts to unsigned char keep std::tolower defined for bytes above 127.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns 0 to 15 for a hex digit of either case and -1 for any other character, which UrlDecode
// uses to recognise a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Query-component decoding: %XX escapes and '+' for a blank. A broken escape is kept as it is.
std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            // For "%41" the bound i + 2 < 3 holds at i = 0, and 4 * 16 + 1 = 65 gives 'A'. A
            // cut-off "%4" at the end fails the bound, so the percent sign is copied as plain
            // text.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits on '&' and '=' before decoding, so an escaped "%26" or "%3D" stays inside its name or
// value. "/x?a=1&&b&c=" gives (a, 1), (b, ""), (c, ""): empty parts are dropped, and a name
// without '=' gets an empty value. Repeated names are kept in order.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view target) {
    std::vector<std::pair<std::string, std::string>> out;
    auto q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view part = rest.substr(0, amp);
        if (!part.empty()) {
            auto eq = part.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(UrlDecode(part), "");
            else
                out.emplace_back(UrlDecode(part.substr(0, eq)), UrlDecode(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return out;
}

// Empty segments are dropped, so "/users//5/" gives "users" and "5", and "/" gives an empty list.
// Callers must therefore test for emptiness before taking the first segment.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < path.size()) {
        auto slash = path.find('/', i);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > i) out.emplace_back(path.substr(i, slash - i));
        i = slash + 1;
    }
    return out;
}

// Path segments that may name a fixture file: no traversal, no separators, no oddities.
bool IsSafeSegment(std::string_view segment) {
    // "." and ".." would pass the character test below, since a dot is allowed in names such as
    // "a.b", so they are refused by name first.
    if (segment.empty() || segment == "." || segment == "..") return false;
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// The path part of an address ("http://host:port/a/b?x" -> "/a/b").
std::string PathOfUri(std::string_view uri) {
    // An address without a scheme is treated as a path already, which lets CheckSignature pass
    // both a full uri and a bare request target through here.
    auto scheme = uri.find("://");
    std::string_view rest = uri;
    if (scheme != std::string_view::npos) {
        rest = uri.substr(scheme + 3);
        auto slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    }
    auto q = rest.find('?');
    if (q != std::string_view::npos) rest = rest.substr(0, q);
    std::string path(rest);
    // The leading slash is added where it lacks, so "users" and "/users" compare equal.
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
    return path;
}

// Each byte becomes two digits, high half first: 0x3f gives "3f". The result is twice as long as
// the byte count asked for.
std::string RandomHex(std::size_t bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : Platform::Crypto::SecureRandomBytes(bytes)) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0xF];
    }
    return out;
}

// The result points into the table, so it must not be used after the table is changed or gone.
// Callers treat null as "absent or not a text".
const SVCore::Utils::JsonString* StringMember(const JsonTable& table, std::string_view key) {
    const JsonValue* v = table.Find(key);
    return v ? v->GetString() : nullptr;
}

// Handlers every back end starts with (LoopbackResource).
std::map<std::string, LoopbackResourceHandler>& DefaultHandlers() {
    // A function-local static is built on first use, so LoopbackResource objects in other source
    // files can register during static initialisation, whatever order those files are initialised
    // in.
    static std::map<std::string, LoopbackResourceHandler> handlers;
    return handlers;
}

// Function-local for the same reason as the map it guards.
std::mutex& DefaultHandlersMutex() {
    static std::mutex mutex;
    return mutex;
}

// An answer whose one hit is the player's record.
BackendAnswer PlayerAnswer(int code, std::string message, const std::string& id, const JsonTable& record) {
    BackendAnswer answer;
    answer.code = code;
    answer.message = std::move(message);
    // "hits" maps ids to records while "order" lists the ids in sequence, the same shape the
    // multi-player answer in HandleUsers has.
    answer.resources.Set("hits", JsonTable{{id, record}});
    answer.resources.Set("order", JsonList{JsonValue(id)});
    answer.resources.Set("helper_objects", JsonTable{});
    return answer;
}

// An explicit status wins. Otherwise 404 goes out as 404, while 201, 203 or 205 go out as HTTP 200
// and remain visible in the envelope's code alone.
int HttpStatusFor(const BackendAnswer& answer) {
    if (answer.httpStatus > 0) return answer.httpStatus;
    if (answer.code >= 400 && answer.code <= 599) return answer.code;
    return 200;
}

}  // namespace

// ---- BackendRequest ----

std::optional<std::string> BackendRequest::Query(std::string_view name) const {
    for (const auto& [k, v] : query)
        if (k == name) return v;
    return std::nullopt;
}

std::optional<std::string> BackendRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) return v;
    return std::nullopt;
}

// Parses the text again on each call and returns a value of its own. Text that is broken JSON, or
// JSON other than an object, gives the same empty value as no text.
JsonValue BackendRequest::RequestData() const {
    if (requestDataText.empty()) return {};
    std::optional<JsonValue> decoded = LoopbackJson::Parse(requestDataText);
    if (!decoded || !decoded->IsTable()) return {};
    return std::move(*decoded);
}

LoopbackResource::LoopbackResource(std::string endpoint, LoopbackResourceHandler handler) {
    std::lock_guard lock(DefaultHandlersMutex());
    // A second registration for the same endpoint replaces the first. Back ends that already exist
    // keep the handlers they copied when they were built.
    DefaultHandlers()[std::move(endpoint)] = std::move(handler);
}

// httpStatus stays 0, so HttpStatusFor derives it from the code unless Handle sets one.
BackendAnswer BackendAnswer::Error(int code, std::string message) {
    BackendAnswer a;
    a.code = code;
    a.message = std::move(message);
    return a;
}

ScriptedAnswer ScriptedAnswer::Status(std::string method, std::string path, int status, int times) {
    ScriptedAnswer a;
    a.method = std::move(method);
    a.path = std::move(path);
    a.status = status;
    a.times = times;
    return a;
}

// No envelope is built for such an answer, so the recorded request shows code 0 together with this
// httpStatus.
ScriptedAnswer ScriptedAnswer::RawBody(std::string method, std::string path, int httpStatus, std::string body,
                                       int times) {
    ScriptedAnswer a;
    a.method = std::move(method);
    a.path = std::move(path);
    a.httpStatus = httpStatus;
    a.body = std::move(body);
    a.times = times;
    return a;
}

// With status and body left unset, Handle waits and then goes on to the normal checks and
// dispatch.
ScriptedAnswer ScriptedAnswer::Delay(std::string method, std::string path, std::chrono::milliseconds delay,
                                     int times) {
    ScriptedAnswer a;
    a.method = std::move(method);
    a.path = std::move(path);
    a.delay = delay;
    a.times = times;
    return a;
}

// ---- LoopbackBackend ----

LoopbackBackend::LoopbackBackend() : LoopbackBackend(std::string()) {}

LoopbackBackend::LoopbackBackend(std::string fixturesDir) : m_fixturesDir(std::move(fixturesDir)) {
    std::lock_guard lock(DefaultHandlersMutex());
    // Takes a copy, so replacing or removing a handler on this back end does not touch the
    // defaults or other back ends.
    m_handlers = DefaultHandlers();
}

LoopbackBackend::~LoopbackBackend() {
    // The server threads use this object's members, so they must have ended before the members are
    // destroyed.
    Stop();
    // A later back end at the same address starts with an empty ledger.
    LoopbackLedger::Forget(*this);
}

bool LoopbackBackend::Start(int port) {
    // Ends an earlier run first, which makes Start usable as a restart. m_stopping is cleared only
    // after that, because Stop leaves it set and scripted delays would otherwise end at once.
    Stop();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_server = std::make_unique<httplib::Server>();
    // One request per connection, so that stopping never waits on an idle keep-alive connection.
    m_server->set_keep_alive_max_count(1);
    // Limits how long a client that connects but sends nothing can hold a server thread, and so
    // how long Stop may have to wait for it.
    m_server->set_read_timeout(std::chrono::seconds(5));
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    // cpp-httplib routes HEAD requests through the Get handlers as well, which is why later code
    // treats HEAD like GET.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Delete(".*", handler);

    // Binding happens here, before the thread starts, so a taken port is reported to the caller
    // and the chosen port number is known.
    int bound = -1;
    if (port == 0) {
        bound = m_server->bind_to_any_port("127.0.0.1");
    } else if (m_server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) {
        m_server.reset();
        return false;
    }
    // Set before the listener runs, since Handle reads it through BaseUri. It keeps its value
    // after Stop.
    m_port = bound;
    // The thread holds a plain pointer to the server. It stays valid because Stop joins the thread
    // before it resets m_server.
    m_listenThread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // listen_after_bind blocks its own thread, so readiness is polled here for up to five seconds.
    // Callers may send requests as soon as Start returns true.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_server->is_running()) {
        Stop();
        return false;
    }
    return true;
}

// The order matters: waiting delays are woken first, then the server is told to stop, then the
// listener is joined, and the server is destroyed last. The lock is released before the join
// because requests still being handled need m_mutex to finish. Calling it again, or before Start,
// does nothing harmful. It must not be called from a handler or observer, as these run on the
// server threads it waits for.
void LoopbackBackend::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_server) m_server->stop();
    if (m_listenThread.joinable()) m_listenThread.join();
    m_server.reset();
}

bool LoopbackBackend::IsRunning() const { return m_server && m_server->is_running(); }

std::string LoopbackBackend::BaseUri() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

void LoopbackBackend::SetFixturesDir(std::string dir) {
    std::lock_guard lock(m_mutex);
    m_fixturesDir = std::move(dir);
}

// The text is parsed to reject anything but a JSON object, but stored as text and parsed anew for
// each answer. Slashes at both ends are removed, so "/bank/" is kept as "bank", the form
// FindFixture looks up.
bool LoopbackBackend::SetFixture(std::string path, std::string_view resourcesJson) {
    std::optional<JsonValue> parsed = LoopbackJson::Parse(resourcesJson);
    if (!parsed || !parsed->IsTable()) return false;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::lock_guard lock(m_mutex);
    m_fixtures[path] = std::string(resourcesJson);
    return true;
}

void LoopbackBackend::ClearFixtures() {
    std::lock_guard lock(m_mutex);
    m_fixtures.clear();
}

// An empty handler removes the entry, a default one included. Requests for that endpoint then fall
// through to the built-in users handling or the fixtures.
void LoopbackBackend::SetResourceHandler(std::string endpoint, ResourceHandler handler) {
    std::lock_guard lock(m_mutex);
    if (handler)
        m_handlers[std::move(endpoint)] = std::move(handler);
    else
        m_handlers.erase(endpoint);
}

// An existing player with the same id is replaced, record and all. The returned player is a copy,
// so changes to it do not reach the stored one.
BackendPlayer LoopbackBackend::AddPlayer(std::string id, std::string creationKey) {
    BackendPlayer player;
    player.id = std::move(id);
    player.creationKey = std::move(creationKey);
    // Read before m_mutex is taken below, because ServerNowMillis locks the same mutex.
    int64_t now = ServerNowMillis();
    JsonTable& r = player.record;
    r.Set("object_id", player.id);
    r.Set("object_type", PLAYER_TYPE_ID);
    r.Set("deleted_on", int64_t{0});
    r.Set("created_on", now);
    r.Set("updated_on", now);
    r.Set("country", "");
    r.Set("push_notification_token", "");
    r.Set("status", "active");
    r.Set("last_active", now);
    r.Set("player_type", "standard");
    r.Set("acquisition", JsonList{});
    r.Set("record_analytics", true);
    r.Set("advertising_id", "");
    r.Set("vendor_id", "");
    r.Set("pristine_player", true);
    r.Set("facebook_business_token", "");
    r.Set("adjust_id", "");
    std::lock_guard lock(m_mutex);
    m_players[player.id] = player;
    return player;
}

std::optional<BackendPlayer> LoopbackBackend::FindPlayer(std::string_view id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(id);
    if (it == m_players.end()) return std::nullopt;
    return it->second;
}

std::vector<BackendPlayer> LoopbackBackend::Players() const {
    std::lock_guard lock(m_mutex);
    std::vector<BackendPlayer> out;
    for (const auto& [id, p] : m_players) out.push_back(p);
    return out;
}

// Applies to players made by CreatePlayer; players added through AddPlayer directly do not get
// these members.
void LoopbackBackend::SetNewPlayerTemplate(JsonTable recordMembers, JsonTable extraData) {
    std::lock_guard lock(m_mutex);
    m_newPlayerMembers = std::move(recordMembers);
    m_newPlayerExtraData = std::move(extraData);
}

bool LoopbackBackend::SetPlayerField(std::string_view id, std::string key, JsonValue value) {
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(id);
    if (it == m_players.end()) return false;
    it->second.record.Set(std::move(key), std::move(value));
    return true;
}

// Scripts are tried in the order they were added, so an endless one hides later scripts that match
// the same requests.
void LoopbackBackend::Script(ScriptedAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_scripts.push_back(std::move(answer));
}

void LoopbackBackend::ClearScripts() {
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
}

void LoopbackBackend::SetRequireSignatures(bool require) {
    std::lock_guard lock(m_mutex);
    m_requireSignatures = require;
}

void LoopbackBackend::SetStrict(bool strict) {
    std::lock_guard lock(m_mutex);
    m_strict = strict;
}

void LoopbackBackend::SetExpectedEditionVersion(std::optional<std::string> version) {
    std::lock_guard lock(m_mutex);
    m_editionVersion = std::move(version);
}

void LoopbackBackend::SetServerTimeOffset(int64_t millis) {
    std::lock_guard lock(m_mutex);
    m_timeOffset = millis;
}

int64_t LoopbackBackend::ServerNowMillis() const {
    // The offset is copied under the lock and the sum is worked out without it.
    int64_t offset;
    {
        std::lock_guard lock(m_mutex);
        offset = m_timeOffset;
    }
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // Held at the ends of the range, so a test can answer the most extreme times.
    int64_t serverNow = 0;
    // The clock is positive, so an offset of INT64_MAX overflows and gives INT64_MAX rather than
    // wrapping to a negative time.
    if (__builtin_add_overflow(static_cast<int64_t>(now), offset, &serverNow)) return offset > 0 ? INT64_MAX : INT64_MIN;
    return serverNow;
}

std::vector<BackendRequest> LoopbackBackend::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackBackend::RequestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

// Counts the requests now in the log, so ClearRequests starts the count again. The condition is
// tested before waiting, so requests that came in earlier count too, and it is tested again after
// each wake-up.
bool LoopbackBackend::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void LoopbackBackend::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Handle copies the observer for each request, so a replaced one may still be called for a request
// that was already being finished.
void LoopbackBackend::SetObserver(std::function<void(const BackendRequest&)> observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

// The 32 raw bytes of the HMAC are encoded directly, not as hex, which gives a text of 44
// characters.
std::string LoopbackBackend::Sign(std::string_view creationKey, std::string_view requestDataText) {
    return Platform::Crypto::Base64Encode(Platform::Crypto::HmacSha256(creationKey, requestDataText));
}

// ---- Request handling (server threads) ----

BackendRequest LoopbackBackend::Receive(const httplib::Request& req) const {
    BackendRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.query = ParseQuery(req.target);
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;

    // For a repeated query name the first value wins, as in BackendRequest::Query: "?a=1&a=2"
    // gives a = "1".
    if (r.method == "GET" || r.method == "HEAD") {
        for (const auto& [k, v] : r.query)
            if (!r.payload.Contains(k)) r.payload.Set(k, v);
    } else if (!r.body.empty()) {
        std::optional<JsonValue> decoded = LoopbackJson::Parse(r.body);
        // A body that is not a JSON object leaves the payload empty and bodyIsObject false, and
        // Handle reports it from there.
        if (decoded && decoded->IsTable()) {
            r.bodyIsObject = true;
            r.payload = std::move(decoded->AsTable());
        }
    }
    if (const auto* s = StringMember(r.payload, "request_data")) r.requestDataText = *s;
    if (const auto* s = StringMember(r.payload, "request_data_hash")) r.requestDataHash = *s;
    // The payload takes precedence. The address is the fallback for requests whose body does not
    // name the player, so those can still be checked.
    if (const auto* s = StringMember(r.payload, "auth_player_id"))
        r.playerId = *s;
    else if (auto q = r.Query("auth_player_id"))
        r.playerId = *q;
    return r;
}

// Finding and counting down happen under one lock, so two requests arriving together cannot both
// use up the same last repetition.
std::optional<ScriptedAnswer> LoopbackBackend::TakeScript(const BackendRequest& request) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
        if (!it->method.empty() && it->method != request.method) continue;
        if (!it->path.empty() && it->path != request.path) continue;
        // Copied before the count is lowered, because the erase below destroys the entry. With
        // times = 2 the first match leaves 1 and the second removes it; a count of 0 or less is
        // never lowered and matches for good.
        ScriptedAnswer taken = *it;
        if (it->times > 0 && --it->times == 0) m_scripts.erase(it);
        return taken;
    }
    return std::nullopt;
}

// The checks stop at the first failure, whose reason ends up in signatureError. The result is
// written into the request even when signatures are not required.
bool LoopbackBackend::CheckSignature(BackendRequest& r) const {
    auto refuse = [&](std::string why) {
        r.signature = BackendRequest::Signature::Invalid;
        r.signatureError = std::move(why);
        return false;
    };
    if (r.playerId.empty()) return refuse("missing auth_player_id");
    std::string key;
    {
        // The key is copied out so that the HMAC is computed without holding the mutex.
        std::lock_guard lock(m_mutex);
        auto it = m_players.find(r.playerId);
        if (it == m_players.end()) return refuse("unknown player");
        key = it->second.creationKey;
    }
    if (r.requestDataText.empty()) return refuse("missing request_data");
    if (!r.requestDataHash) return refuse("missing request_data_hash");
    // The hash is taken over the text as received. Decoding and writing it again could change
    // spacing or member order and break a correct signature.
    if (Sign(key, r.requestDataText) != *r.requestDataHash) return refuse("request_data_hash does not match request_data");
    JsonValue data = r.RequestData();
    const auto* uri = data.IsTable() ? StringMember(data.AsTable(), "uri") : nullptr;
    if (!uri) return refuse("request_data has no uri");
    // The signed address is compared with the address as sent, escapes included.
    if (PathOfUri(*uri) != PathOfUri(r.target)) return refuse("request_data uri does not name this address");
    // For GET and HEAD the player id was itself read from the query, so there is nothing to
    // compare. With other methods the body and the address could name two different players.
    if (r.method != "GET" && r.method != "HEAD") {
        auto inAddress = r.Query("auth_player_id");
        if (inAddress && *inAddress != r.playerId) return refuse("auth_player_id of the address and the body differ");
    }
    r.signature = BackendRequest::Signature::Valid;
    return true;
}

// Returns true when the whole delay has passed and false when Stop cut it short. m_changed is also
// notified after each request; the predicate ignores those wake-ups. The mutex is released while
// waiting, so other requests go on.
bool LoopbackBackend::SleepUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, delay, [&] { return m_stopping; });
}

void LoopbackBackend::Handle(const httplib::Request& req, httplib::Response& res) {
    BackendRequest r = Receive(req);
    // Taken before any check, so a scripted status or body also answers requests that are unsigned
    // or break rules. Those faults are still recorded below.
    std::optional<ScriptedAnswer> script = TakeScript(r);
    bool stopped = script && script->delay.count() > 0 && !SleepUnlessStopping(script->delay);

    bool creation = LoopbackRequestRules::IsPlayerCreation(r);
    // Player creation skips the check and keeps Signature::None, since the player has no key yet.
    // Any other request is checked even when signatures are not required.
    bool signedOk = creation || CheckSignature(r);
    bool require, strict;
    LoopbackRequestRules::Context rules;
    rules.baseUri = BaseUri();
    // The rules get the real clock, without the offset that ServerNowMillis adds, so a shifted
    // server time does not change what they compare against.
    rules.nowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    {
        // The settings are copied together, so one request is judged by one consistent set even if
        // a test changes them meanwhile.
        std::lock_guard lock(m_mutex);
        require = m_requireSignatures;
        strict = m_strict;
        rules.editionVersion = m_editionVersion;
    }
    if (!signedOk) r.violations.push_back("signature: " + r.signatureError);
    // Kept apart from r.violations, which already holds the signature's refusal. The strict branch
    // must react to broken rules alone, because signatures have their own switch.
    std::vector<std::string> broken = LoopbackRequestRules::Check(r, rules);
    r.violations.insert(r.violations.end(), broken.begin(), broken.end());
    // A body that is no JSON object is refused as such before its signature is looked at.
    bool malformed = r.method != "GET" && r.method != "HEAD" && !r.bodyIsObject;

    std::string body;
    // The first matching case decides: a stop during the delay, a raw scripted body, a scripted
    // status, a refused signature, broken rules, and last the normal dispatch.
    if (stopped) {
        r.code = 503;
        r.httpStatus = 503;
        body = Envelope(BackendAnswer::Error(503, "Stopping"));
    } else if (script && script->body) {
        r.httpStatus = script->httpStatus.value_or(200);
        r.code = 0;
        body = *script->body;
    } else {
        BackendAnswer answer;
        if (script && script->status) {
            answer = BackendAnswer::Error(*script->status, script->message);
            // The code stands on the status line as well (202, 421, ... are read from there).
            if (*script->status >= 100 && *script->status <= 599) answer.httpStatus = *script->status;
        } else if (!signedOk && require && !(malformed && strict)) {
            // A refused signature comes before broken rules, so a request with both faults gets
            // 401 rather than 400.
            answer = BackendAnswer::Error(401, "Unauthorized: " + r.signatureError);
        } else if (!broken.empty() && strict) {
            std::string why;
            for (const std::string& b : broken) why += (why.empty() ? "" : "; ") + b;
            answer = BackendAnswer::Error(400, "Bad request: " + why);
        } else {
            // An exception from a resource handler becomes a 500 answer, so the request is still
            // recorded and its text reaches the test.
            try {
                answer = Dispatch(r);
            } catch (const std::exception& e) {
                answer = BackendAnswer::Error(500, std::string("Handler failed: ") + e.what());
            }
        }
        // Applied after the answer is made, so a script with just an httpStatus changes the status
        // line and leaves the envelope's code as the handler set it.
        if (script && script->httpStatus) answer.httpStatus = *script->httpStatus;
        r.code = answer.code;
        r.httpStatus = HttpStatusFor(answer);
        body = Envelope(answer);
    }

    res.status = r.httpStatus;
    res.set_content(body, "application/json");
    // Moved only after set_content has taken its copy of the text.
    r.answerBody = std::move(body);

    // The observer is called after the lock is released, so it may call methods such as Requests
    // that lock m_mutex. The request is logged before this function returns and the answer is
    // sent, so a client that has its answer can count on finding the request in the log.
    std::function<void(const BackendRequest&)> observer;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
        observer = m_observer;
    }
    m_changed.notify_all();
    if (observer) observer(r);
}

BackendAnswer LoopbackBackend::Dispatch(const BackendRequest& request) {
    std::vector<std::string> segments = SplitPath(request.path);
    std::string endpoint = segments.empty() ? std::string() : segments[0];
    ResourceHandler handler;
    {
        // The handler is copied and run without the lock, so it can call back into this back end,
        // and replacing it meanwhile does not disturb the running call.
        std::lock_guard lock(m_mutex);
        auto it = m_handlers.find(endpoint);
        if (it != m_handlers.end()) handler = it->second;
    }
    // Tested before the built-in users branch, which is how a handler for "users" takes over from
    // it.
    if (handler) return handler(request, *this);
    if (endpoint == USERS_ENDPOINT) return HandleUsers(request);
    return AnswerFromFixtures(request);
}

// Handles creation, account linking and reading or updating one player. Other shapes, such as a
// deeper path or DELETE, are left to the fixtures.
BackendAnswer LoopbackBackend::HandleUsers(const BackendRequest& request) {
    std::vector<std::string> segments = SplitPath(request.path);
    if (segments.size() == 1 && request.method == "POST") return CreatePlayer(request);
    if (segments.size() == 2 && segments[1] == FACEBOOK_AUTHENTICATE && request.method == "POST")
        return AuthenticateWithSocialAccount(request);
    if (segments.size() != 2 || !(request.method == "GET" || request.method == "HEAD" || request.method == "PUT"))
        return AnswerFromFixtures(request);

    JsonValue data = request.RequestData();
    // args points into data, so data must stay alive for as long as args is used.
    const JsonTable* args = nullptr;
    if (data.IsTable())
        if (const JsonValue* a = data.AsTable().Find("args")) args = a->GetTable();

    if (request.method == "PUT") {
        // A player may update no record but its own; the id compared is the one the request was
        // signed for.
        if (segments[1] != request.playerId) return BackendAnswer::Error(403, "Forbidden: not your player");
        int64_t now = ServerNowMillis();
        std::lock_guard lock(m_mutex);
        auto it = m_players.find(segments[1]);
        if (it == m_players.end()) return BackendAnswer::Error(404, "Player not found");
        JsonTable& record = it->second.record;
        static constexpr const char* UPDATABLE[] = {"country",          "facebook_business_token", "name",
                                                    "push_notification_token", "advertising_id", "vendor_id",
                                                    "adjust_id"};
        // Members outside the list are ignored. A PUT without args still succeeds and just moves
        // the two times forward.
        if (args) {
            for (const char* key : UPDATABLE)
                if (const JsonValue* v = args->Find(key)) record.Set(key, *v);
            // An acquisition record joins the player's list of them.
            if (const JsonValue* acquisition = args->Find("acquisition")) {
                // Starts from the held list and appends, so two updates leave two entries. If the
                // record holds no list, a new one is begun.
                JsonList list;
                if (const JsonValue* held = record.Find("acquisition"))
                    if (const JsonList* l = held->GetList()) list = *l;
                list.push_back(*acquisition);
                record.Set("acquisition", std::move(list));
            }
        }
        record.Set("updated_on", now);
        record.Set("last_active", now);
        BackendAnswer updated = PlayerAnswer(203, "Updated", it->first, record);
        // Runs while m_mutex is held, so the time is passed in rather than read through
        // ServerNowMillis, which would lock again.
        AddConsentRecord(updated, it->second, now);
        return updated;
    }

    std::vector<std::string> ids;
    if (args)
        if (const JsonValue* list = args->Find("player_ids"))
            if (const JsonList* l = list->GetList())
                for (const JsonValue& v : *l)
                    if (const auto* s = v.GetString()) ids.push_back(*s);
    // Without any text in "player_ids", the player named in the path is the one looked up.
    if (ids.empty()) ids.push_back(segments[1]);

    BackendAnswer answer;
    JsonTable hits;
    JsonList order;
    std::optional<BackendPlayer> asked;
    {
        std::lock_guard lock(m_mutex);
        for (const std::string& id : ids) {
            auto it = m_players.find(id);
            // Unknown and repeated ids are skipped, so asking for A, X, A with X unknown answers A
            // once. The request fails with 404 only if nothing is left.
            if (it == m_players.end() || hits.Contains(id)) continue;
            hits.Set(id, it->second.record);
            order.push_back(JsonValue(id));
        }
        // The path's player is looked up separately because "player_ids" need not contain it, yet
        // the consent record is taken from it.
        if (auto it = m_players.find(segments[1]); it != m_players.end()) asked = it->second;
    }
    if (order.empty()) return BackendAnswer::Error(404, "Player not found");
    answer.resources.Set("hits", std::move(hits));
    answer.resources.Set("order", std::move(order));
    answer.resources.Set("helper_objects", JsonTable{});
    if (asked) AddConsentRecord(answer, *asked, ServerNowMillis());
    return answer;
}

// AddPlayer stores a player with default values and returns a copy. The copy is completed here and
// then written back over the stored one.
BackendAnswer LoopbackBackend::CreatePlayer(const BackendRequest& request) {
    std::string creationKey =
        Platform::Crypto::Base64Encode(Platform::Crypto::SecureRandomBytes(24));
    // Twelve random bytes give an id of 24 hex digits, and the 24 bytes of the key give 32 Base64
    // characters.
    BackendPlayer player = AddPlayer(RandomHex(12), creationKey);
    if (const auto* s = StringMember(request.payload, "install_id")) player.installId = *s;
    if (const auto* s = StringMember(request.payload, "locale")) player.locale = *s;
    if (const JsonValue* g = request.payload.Find("client_ab_groups")) player.clientAbGroups = *g;
    if (const auto* s = StringMember(request.payload, "vendor_id")) player.record.Set("vendor_id", *s);
    JsonTable extraData;
    {
        std::lock_guard lock(m_mutex);
        // Applied after the request's own members, so the template wins, for instance over a
        // "vendor_id" the client sent.
        for (const auto& [key, value] : m_newPlayerMembers) player.record.Set(key, value);
        extraData = m_newPlayerExtraData;
        m_players[player.id] = player;
    }
    BackendAnswer answer = PlayerAnswer(201, "Created", player.id, player.record);
    AddConsentRecord(answer, player, ServerNowMillis());
    // Hands over the key that CheckSignature will expect later requests to be signed with.
    answer.resources.Set("creation_key", player.creationKey);
    if (extraData.Size() != 0) answer.resources.Set("extra_data", std::move(extraData));
    return answer;
}

BackendAnswer LoopbackBackend::AuthenticateWithSocialAccount(const BackendRequest& request) {
    // The signature already named the player; the rules demanded the account's members.
    const int64_t now = ServerNowMillis();
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(request.playerId);
    if (it == m_players.end()) return BackendAnswer::Error(404, "Player not found");
    // A reference to the stored player, so the changes below take effect directly; it must not be
    // used after the lock is released.
    BackendPlayer& player = it->second;
    if (const auto* s = StringMember(request.payload, "facebook_id")) player.socialAccountId = *s;
    if (const auto* s = StringMember(request.payload, "facebook_business_token"))
        player.record.Set("facebook_business_token", *s);
    player.record.Set("pristine_player", false);
    player.record.Set("updated_on", now);
    return PlayerAnswer(205, "Authenticated", player.id, player.record);
}

// Tries the whole path first and then drops segments from the end. At each length memory comes
// before the file: /a/b/c looks for "a/b/c" in memory, then a/b/c.json, then "a/b" in memory, and
// so on. A longer file therefore beats a shorter in-memory fixture. The caller must have checked
// the segments, because they become part of a file name.
std::optional<std::string> LoopbackBackend::FindFixture(const std::vector<std::string>& segments) const {
    std::map<std::string, std::string> fixtures;
    std::string dir;
    {
        // Both are copied so that files are read without holding up other requests.
        std::lock_guard lock(m_mutex);
        fixtures = m_fixtures;
        dir = m_fixturesDir;
    }
    for (std::size_t n = segments.size(); n > 0; --n) {
        std::string key;
        for (std::size_t i = 0; i < n; ++i) key += (i ? "/" : "") + segments[i];
        if (auto it = fixtures.find(key); it != fixtures.end()) return it->second;
        if (dir.empty()) continue;
        std::ifstream in(dir + "/" + key + ".json", std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
}

BackendAnswer LoopbackBackend::AnswerFromFixtures(const BackendRequest& request) const {
    std::vector<std::string> segments = SplitPath(request.path);
    // An empty path or an unsuitable segment gets the same 404 as a missing fixture, before any
    // file is opened.
    if (segments.empty() || !std::all_of(segments.begin(), segments.end(), IsSafeSegment))
        return BackendAnswer::Error(404, "Not found");
    std::optional<std::string> text = FindFixture(segments);
    if (!text) return BackendAnswer::Error(404, "Not found");
    std::optional<JsonValue> resources = LoopbackJson::Parse(*text);
    // In-memory fixtures were checked when they were set, so this mainly concerns the files, which
    // are first parsed here.
    if (!resources || !resources->IsTable()) return BackendAnswer::Error(500, "Fixture is not a JSON object");
    BackendAnswer answer;
    answer.resources = std::move(resources->AsTable());
    return answer;
}

// The inner object is written to text first, and that text becomes a string member of the outer
// object, so a client has to parse twice. The time is read here, when the envelope is built, so a
// scripted delay is already included in it.
std::string LoopbackBackend::Envelope(const BackendAnswer& answer) const {
    JsonTable inner;
    inner.Set("status", JsonTable{{"code", answer.code}, {"message", answer.message}});
    inner.Set("resources", answer.resources);
    inner.Set("time", ServerNowMillis());
    std::string innerText = LoopbackJson::Write(JsonValue(std::move(inner)));
    return LoopbackJson::Write(JsonValue(JsonTable{{"response", std::move(innerText)}}));
}

}  // namespace TestSupport
