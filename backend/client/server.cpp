/*
 * Queues back-end requests, sends them in rounds and turns each answer into a result, a repeat or
 * an error for the waiting callbacks. QueueRequest tries the cache first and otherwise adds an
 * item; TickRoutine calls CheckQueue on a timer, AuthRequest sends, and ProcessResponseRecieved
 * settles the item. The item's status links these steps, so a routine reads it again after a wait.
 * Initialise has to run first, since it sets up the address, identity and cache. Routines reach
 * the server through a weak anchor and end once it is gone.
 */
#include "backend/client/server.h"

#include <exception>
#include <sstream>
#include <utility>

#include "backend/auth/auth_payload.h"
#include "backend/model/server_object_factory.h"
#include "backend/services/gdpr/gdpr_consent_record.h"
#include "backend/services/player/player.h"
#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/http/server_address.h"
#include "backend/client/popup_force_upgrade.h"
#include "backend/client/server_interface.h"
#include "backend/model/json.h"
#include "backend/cache/response_object_handler.h"
#include "backend/services/service_records.h"
#include "core/device/application.h"
#include "core/utils/coroutine_helper.h"
#include "core/utils/crypto.h"
#include "core/utils/wait_for_threaded_task.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/storage/key_value_store.h"
#include "platform/net/reachability.h"
#include "platform/reset_hooks.h"

namespace SVServer::Server {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

// Shared by all servers and read during Initialise, so a registration added after that has no
// effect on a server already started.
std::vector<Server::TypeRegistration> Server::s_frameworkTypes;

namespace {

JsonTable ErrorTable(int64_t code, std::string status) {
    JsonTable error;
    // A code that fits is stored as a 32-bit integer and a larger one as 64-bit: 404 takes the
    // first form, 3000000000 the second. Readers that accept both forms, such as IntegerOf, see no
    // difference.
    if (code >= INT32_MIN && code <= INT32_MAX)
        error.Set("code", static_cast<int32_t>(code));
    else
        error.Set("code", code);
    error.Set("status", std::move(status));
    return error;
}

const JsonTable* TableMember(const JsonTable& table, std::string_view key) {
    const JsonValue* v = table.Find(key);
    return v ? v->GetTable() : nullptr;
}

std::optional<int64_t> IntegerOf(const JsonValue* v) {
    if (!v) return std::nullopt;
    if (v->IsInt()) return v->AsInt();
    if (v->IsLong()) return v->AsLong();
    return std::nullopt;
}

// Runs one requester's callback at the queue's boundary: what it throws is logged, never passed on.
template <class F, class... Args>
void RunCallback(const char* what, const F& callback, const Args&... args) {
    // A requester may leave a callback out; QueueSavedRequest, for one, passes no cache callback.
    if (!callback) return;
    try {
        callback(args...);
    } catch (const std::exception& e) {
        Engine::Log::Exception(std::string("Request ") + what + " callback failed: " + e.what());
    } catch (...) {
        Engine::Log::Exception(std::string("Request ") + what + " callback failed");
    }
}

// What a worker decodes: the text it owns and the value it leaves for the routine.
struct DecodeJob {
    std::string text;
    JsonValue result;
};

Engine::RoutineHandle RunOnHost(Engine::Routine routine) {
    auto* host = SVCore::Utils::CoroutineHelper::Instance();
    // Without a host the routine is dropped unrun, and the caller gets an empty handle.
    if (!host) return {};
    return host->Run(std::move(routine));
}

}  // namespace

// The anchor holds only a pointer to the server, so locking it shows that the server still exists
// but does not keep it alive.
Server::Server() : m_anchor(std::make_shared<Server* const>(this)) {}

Server::~Server() {
    // Routines hold the anchor weakly and end at their next step.
    m_anchor.reset();
    m_queueActive = false;
}

void Server::AddFrameworkTypeRegistration(TypeRegistration registration) {
    // The flag is not cleared by the reset, so the hook is added once per process however often
    // the list is emptied and filled again.
    static bool s_resetHooked = false;
    if (!s_resetHooked) {
        s_resetHooked = true;
        // Installed with the service layer, so they go with its state.
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &Server::ResetFrameworkTypeRegistrations);
    }
    s_frameworkTypes.push_back(std::move(registration));
}

void Server::ResetFrameworkTypeRegistrations() { s_frameworkTypes.clear(); }

// ---- Start ----

void Server::Initialise(IDelegate* delegate) {
    m_delegate = delegate;
    m_serverCache = std::make_unique<ServerCache>(this);
    // Filled only further down, but before InitialiseCache, which passes the list to the cleaning
    // load after a version change.
    m_objectTypesToKeepInCache.clear();

    Platform::KeyValueStore& store = Platform::KeyValueStore::Default();
    int32_t environment = store.GetInt(CURRENT_ENVIRONMENT_KEY, 0);
    // Zero means that no environment was stored yet. LIVE is then written and flushed at once, so
    // later starts read a definite choice.
    if (environment == 0) {
        environment = static_cast<int32_t>(ServerEnviromentID::LIVE);
        store.SetInt(CURRENT_ENVIRONMENT_KEY, environment);
        store.Flush();
    }
    m_currentEnviroment = static_cast<ServerEnviromentID>(environment);
    SetBaseURI();

    // The identity has to be loaded before InitialiseCache, which compares the version saved in it
    // with the running one. A stored player id counts as a session; otherwise a new identity is
    // prepared and the player id is still to come from the back end.
    m_authDetails.LoadFromPlayerPreferences();
    if (!m_authDetails.authPlayerId().empty())
        m_authSessionAvailable = true;
    else
        AuthPayload::NewAuthPlayer(m_authDetails);

    RegisterServerObjects();
    StartQueue();
    m_objectTypesToKeepInCache = {"base_inventory", "bank"};
    InitialiseCache();
}

// Every environment except LIVE uses the test address, so UAT and STAGING share one. The result is
// kept in m_baseURI, so this must run again after each change of environment.
void Server::SetBaseURI() {
    const ServerAddress& address =
        m_currentEnviroment == ServerEnviromentID::LIVE ? ServerAddressSettings::Live() : ServerAddressSettings::Test();
    m_baseURI = address.BaseUri();
}

void Server::RegisterServerObjects() {
    // The game's types are registered first, when there is a delegate, and the framework's own
    // follow.
    if (IDelegate* d = m_delegate.Get()) d->RegisterServerObjects();
    ServerObjectFactory::RegisterType<Player::Player>(Player::Player::TYPE_ID);
    for (const TypeRegistration& registration : s_frameworkTypes)
        if (registration) registration();
    Requests::ServiceRecords::RegisterTypes();
    ServerObjectFactory::RegisterType<Requests::GDPRConsentRecord>(Requests::GDPRConsentRecord::TYPE_ID);
}

void Server::StartQueue() {
    // A second start is ignored; otherwise two tick routines would check the same queue.
    if (m_queueActive) return;
    m_queueActive = true;
    m_tickRoutine = RunOnHost(TickRoutine(m_anchor));
}

// Waits before its first check, so requests queued during start go out one refresh interval later.
// The locked anchor lives only within one pass of the loop, so the routine holds nothing during
// the wait and notices a destroyed server at its next step.
Engine::Routine Server::TickRoutine(WeakAnchor anchor) {
    for (;;) {
        co_await Engine::WaitForSecondsRealtime(QUEUE_REFRESH_TIME);
        auto alive = anchor.lock();
        if (!alive || !(*alive)->m_queueActive) co_return;
        (*alive)->CheckQueue();
    }
}

// Compares part by part as numbers, with missing parts read as 0: "1.10" is newer than "1.9"
// because 10 > 9, and "1.2" equals "1.2.0". Returns -1, 0 or 1.
int Server::CompareVersions(std::string_view a, std::string_view b) {
    auto next = [](std::string_view& text) -> int64_t {
        int64_t value = 0;
        std::size_t i = 0;
        // Characters other than digits are passed over, so "2b3" reads as 23. Once the value
        // reaches INT64_MAX / 10 further digits are ignored, which keeps the multiplication from
        // overflowing.
        for (; i < text.size() && text[i] != '.'; ++i)
            if (text[i] >= '0' && text[i] <= '9' && value < INT64_MAX / 10) value = value * 10 + (text[i] - '0');
        text = i < text.size() ? text.substr(i + 1) : std::string_view();
        return value;
    };
    while (!a.empty() || !b.empty()) {
        int64_t x = next(a), y = next(b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::vector<std::string> Server::ReadDiffVersions(const std::string& savedVersion) {
    std::vector<std::string> diffs;
    std::optional<std::string> text = Engine::Resources::LoadText(DIFF_VERSIONS_RESOURCE);
    if (!text) return diffs;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line, '\n')) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Empty lines and lines that are no dotted version are skipped.
        bool isVersion = !line.empty() && line.find_first_not_of("0123456789.") == std::string::npos &&
                         line.front() != '.' && line.back() != '.';
        if (isVersion && CompareVersions(line, savedVersion) > 0) diffs.push_back(line);
    }
    return diffs;
}

// An unchanged version loads the cache as it is. Any other saved version, older or newer, goes
// through the cleaning load and is then replaced by the running one.
void Server::InitialiseCache() {
    std::string running = SVCore::Application::GetApplicationVersion();
    std::string saved = m_authDetails.authGameEditionVersion();
    if (saved == running) {
        m_serverCache->LoadCache();
        return;
    }
    Platform::KeyValueStore& store = Platform::KeyValueStore::Default();
    // An empty saved version marks a first start. The installed-on key then gets the running
    // version; after an update it gets the saved one, but only if the key is absent. Going from
    // 1.0 to 1.1 without the key therefore records 1.0.
    m_isNewInstallation = saved.empty();
    if (m_isNewInstallation)
        store.SetString(INSTALLED_ON_VERSION_KEY, running);
    else if (!store.HasKey(INSTALLED_ON_VERSION_KEY))
        store.SetString(INSTALLED_ON_VERSION_KEY, saved);

    std::vector<std::string> diffs;
    // The version list is needed only for an update whose saved identity has requests frozen; in
    // other cases the cleaning load gets an empty list.
    if (!m_isNewInstallation && m_authDetails.freezeRequests()) diffs = ReadDiffVersions(saved);
    m_isNewVersion = true;
    m_serverCache->CleanAndLoadCache(m_objectTypesToKeepInCache, diffs);
    // The new version is saved after the cleaning, so a run that ends in between cleans again at
    // the next start.
    m_authDetails.SetAuthGameEditionVersion(running);
    if (!m_authDetails.SaveToPlayerPreferences()) Engine::Log::Error("Server: the identity could not be saved");
}

// ---- Queueing ----

std::string Server::CreateAuthURLPrefix(const std::optional<std::string>& endpoint,
                                        const std::optional<std::string>& serverObject,
                                        const std::optional<std::string>& action) const {
    const bool withObject = serverObject && !serverObject->empty();
    const bool withAction = action && !action->empty();
    // Sized first: one allocation for the whole address.
    std::string uri;
    uri.reserve(m_baseURI.size() + (endpoint ? endpoint->size() : 0) + (withObject ? 1 + serverObject->size() : 0) +
                (withAction ? 1 + action->size() : 0));
    uri += m_baseURI;
    // The endpoint is joined to the base without a slash, while the object and action each bring
    // one. Endpoint "api", object "player" and action "get" append "api/player/get" to the base.
    if (endpoint) uri += *endpoint;
    if (withObject) {
        uri += '/';
        uri += *serverObject;
    }
    if (withAction) {
        uri += '/';
        uri += *action;
    }
    return uri;
}

// Derives the key from the address and the encoded arguments, so two requests that agree in both
// share one queue item and one cached answer. It needs the plain address set by QueueRequest and
// must run before AuthRequest, which overwrites the item's uri.
std::optional<std::string> Server::CreateQueueKey(const QueueItem& queueItem) {
    std::optional<std::string> args = JSON::JsonEncode(JsonValue(queueItem.request.requestData.args));
    if (!args || args->empty()) return std::nullopt;
    return SVCore::Utils::Crypto::GetHMAC(queueItem.uri, *args);
}

// Callbacks may run before this returns, both for cached answers and for arguments that cannot be
// encoded. An empty result means the encoding failed; a key alone does not prove that anything was
// queued.
std::string Server::QueueRequest(Request request, std::string groupId, ErrorCallback errorCallback,
                                 ResponseCallback finishedCallback, ResponseCallback cacheCallback,
                                 int64_t cacheTimeout, float responseTimeout) {
    // Until a player id exists only forced requests, such as one that has to create the player,
    // may be sent. Others can still be answered from the cache.
    bool maySend = request.forceDoRequest || !m_authDetails.authPlayerId().empty();
    request.utcOffset = m_clock.GetUTCOffset();

    auto item = std::make_shared<QueueItem>();
    item->uri = CreateAuthURLPrefix(request.endpoint, request.uriObject, request.action);
    item->request = std::move(request);
    item->cacheTimeout = cacheTimeout;
    item->responseTimeout = responseTimeout;
    item->status = QueueStatus::NEW_REQUEST;
    item->callbacks.push_back(
        QueueCallbacks{std::move(finishedCallback), std::move(errorCallback), std::move(cacheCallback), std::move(groupId)});

    std::optional<std::string> key = CreateQueueKey(*item);
    if (!key) {
        // An empty key would merge this request with every other one that failed to encode.
        item->status = QueueStatus::ERROR;
        RunCallback("error", item->callbacks.front().error,
                    ErrorTable(NO_CODE_RETURNED, "Request arguments could not be encoded"));
        return std::string();
    }
    item->cacheKey = *key;
    Request& req = item->request;
    bool frozen = m_authDetails.freezeRequests() && !req.ignoreFrozenRequestsFlag;

    if (m_serverCache) {
        if (ResponseHandlerPtr cached = m_serverCache->GetCachedObjectHandler(req, item->cacheKey)) {
            req.cachedTimestamp = cached->GetCreationTime();
            cached->SetWriteToDisk(req.cacheToDisk);
            // A time-out of 0 (or less) never counts an answer as fresh, even one
            // that looks younger than zero because a later answer set the offset back.
            bool fresh = frozen ||
                         (cacheTimeout > 0 && GetServerAdjustedEpochTimeMills() - cached->GetCreationTime() < cacheTimeout);
            if (fresh) {
                item->status = QueueStatus::FINISHED;
                RunCallback("finished", item->callbacks.front().finished, cached);
                return item->cacheKey;
            }
            RunCallback("cache", item->callbacks.front().cache, cached);
        }
    }
    // Nothing is queued here, so neither the finished nor the error callback will follow.
    if (!maySend || frozen) return item->cacheKey;

    // An active item with the same key takes over the new callbacks instead of being sent twice.
    // The settings of the first request, its response time-out included, stay in force for both.
    if (const ItemPtr* existing = m_requestQueue.Find(item->cacheKey); existing && IsActive((*existing)->status)) {
        (*existing)->callbacks.push_back(std::move(item->callbacks.front()));
        return item->cacheKey;
    }
    // Copied first, because the item is moved into the queue and can no longer be read through
    // this pointer.
    std::string queueKey = item->cacheKey;
    m_requestQueue.Set(queueKey, std::move(item));
    return queueKey;
}

std::vector<Request> Server::GetRequestsToSave() const {
    return m_failedSavedRequests.RequestsToSave(m_requestQueue);
}

// Tells whether the request has an item in the queue. The sending conditions are tested first
// because QueueRequest returns a key even when it sends nothing. The cache time-out of 0 rules out
// a fresh cached answer, and the response time-out of -1 means none is started.
bool Server::QueueSavedRequest(Request request) {
    bool maySend = request.forceDoRequest || !m_authDetails.authPlayerId().empty();
    bool frozen = m_authDetails.freezeRequests() && !request.ignoreFrozenRequestsFlag;
    if (!maySend || frozen) return false;
    std::string key = QueueRequest(std::move(request), std::string(), &ServerCache::CachedRequestFailed,
                                   &ServerCache::CachedRequestSuccess, nullptr, 0, -1.0f);
    return !key.empty() && m_requestQueue.Find(key) != nullptr;
}

// Withdraws the group's callbacks from every item, leaving those of other groups that share it. An
// item left without callbacks is still sent unless it is marked as trashable. An empty id matches
// callbacks queued without a group, such as those of saved requests.
void Server::CancelGroupRequest(const std::string& groupId) {
    for (const ItemPtr& item : m_requestQueue.Items()) {
        auto& callbacks = item->callbacks;
        std::erase_if(callbacks, [&](const QueueCallbacks& c) { return c.group == groupId; });
        // A cancelled item is not sent; an answer already on its way is ignored.
        if (callbacks.empty() && item->ditchRequestIfCanceled && IsActive(item->status))
            item->status = QueueStatus::CANCELED;
    }
}

void Server::MarkRequestAsTrashable(const std::string& queueKey, bool ditch) {
    if (const ItemPtr* item = m_requestQueue.Find(queueKey)) (*item)->ditchRequestIfCanceled = ditch;
}

// ---- Checking and sending ----

void Server::CheckQueue() {
    m_hasInternet = Platform::Reachability::IsReachable();
    // Waiting items stay untouched while the device is offline or the queue is paused, so they use
    // up no retries.
    if (!m_hasInternet || m_queuePaused || m_requestQueue.Empty()) return;

    // One round at most over the items present now, from the cursor on;
    // items queued meanwhile wait for the next check.
    const std::size_t size = m_requestQueue.Size();
    // The queue may have shrunk since the last check, in which case the cursor starts again at the
    // front.
    const std::size_t start = m_checkCursor < size ? m_checkCursor : 0;
    std::size_t looked = 0;
    std::size_t attempts = 0;
    bool sentAny = false;
    bool inProgress = false;
    // Only waiting items count towards the send limit; others are just looked at.
    for (; looked < size && attempts < MAX_SENDS_PER_CHECK; ++looked) {
        const std::size_t i = (start + looked) % size;
        // A callback run by a failed send may flush and empty the map.
        if (i >= m_requestQueue.Size()) break;
        const ItemPtr& current = m_requestQueue.Items()[i];
        if (!IsWaiting(current->status)) {
            if (current->status == QueueStatus::IN_PROGRESS) inProgress = true;
            continue;
        }
        // A copy: a send may queue requests and move the items.
        ItemPtr item = current;
        ++attempts;
        try {
            AuthRequest(item);
            sentAny = true;
        } catch (const std::exception& e) {
            // Counted as an attempt, so a request that cannot be sent ends in an error instead of hanging.
            Engine::Log::Exception(std::string("Server: sending a request failed: ") + e.what());
            // The failed send may already have started its time-out, which would otherwise hit the
            // repeated attempt.
            StopTimeout(*item);
            RetryQueueItem(item, false);
        }
        if (item->status == QueueStatus::IN_PROGRESS) inProgress = true;
    }
    // The next check goes on where this one stopped, so items at the back get their turn. With 10
    // items, a start at 8 and 5 looked at, it begins at (8 + 5) % 10 = 3.
    m_checkCursor = (start + looked) % size;
    if (looked == size && !sentAny && !inProgress) {
        m_requestQueue.Clear();
        m_checkCursor = 0;
    }
}

void Server::AuthRequest(const ItemPtr& queueItem) {
    Request& request = queueItem->request;
    // The address is built again for each attempt, since a redirect may have changed the base and
    // the item's uri holds the address of the last send.
    std::string prefix = CreateAuthURLPrefix(request.endpoint, request.uriObject, request.action);
    std::shared_ptr<HTTP::Request> http = AuthPayload::CreateHttpRequest(
        m_authDetails, request, prefix, SVCore::Application::GetApplicationVersion(), m_signer);
    queueItem->uri = http->uri();
    // Set before the send, because both the time-out and the answer rely on it to recognise an
    // attempt under way.
    queueItem->status = QueueStatus::IN_PROGRESS;
    if (m_observer) m_observer->OnRequestSent(*queueItem);
    if (queueItem->responseTimeout > 0.0f) queueItem->timeoutCoroutine = RunOnHost(TimeoutRequest(m_anchor, queueItem));

    WeakAnchor anchor = m_anchor;
    // The answer handler captures the weak anchor and the item, never the server itself, so an
    // answer arriving after the server's end is dropped. The work continues in a routine because
    // decoding has to wait for workers.
    http->Send([anchor, queueItem](HTTP::Request& done) {
        if (anchor.expired()) return;
        RunOnHost(ProcessResponseRecieved(anchor, done.shared_from_this(), queueItem));
    });
}

Engine::Routine Server::TimeoutRequest(WeakAnchor anchor, ItemPtr queueItem) {
    co_await Engine::WaitForSecondsRealtime(queueItem->responseTimeout);
    auto alive = anchor.lock();
    // An item that was answered, repeated or cancelled during the wait is no longer in progress
    // and is left alone.
    if (!alive || queueItem->status != QueueStatus::IN_PROGRESS) co_return;
    // A time-out is final: the item is not repeated, and this status makes ProcessResponseRecieved
    // ignore an answer that comes later.
    queueItem->status = QueueStatus::TIMEOUT;
    JsonTable error = ErrorTable(REQUEST_TIMEOUT, "Max specified timeout reached");
    if ((*alive)->m_observer) (*alive)->m_observer->OnRequestFailed(*queueItem, error);
    std::vector<QueueCallbacks> callbacks = queueItem->callbacks;
    for (const QueueCallbacks& c : callbacks) RunCallback("error", c.error, error);
}

void Server::StopTimeout(QueueItem& queueItem) {
    if (!queueItem.timeoutCoroutine.IsValid()) return;
    if (auto* host = SVCore::Utils::CoroutineHelper::Instance()) host->Stop(queueItem.timeoutCoroutine);
    // Clearing the handle makes a second stop do nothing and leaves room for the time-out of the
    // next attempt.
    queueItem.timeoutCoroutine = {};
}

// Returns true when the answer has been dealt with here and the caller must stop. While the queue
// is paused it returns false, so answers to requests already sent take the ordinary path and do
// not trigger the pause handling again.
bool Server::CheckServerKnownErrors(const HTTP::Request& http, const ItemPtr& queueItem) {
    if (m_queuePaused || !http.response()) return false;
    const HTTP::Response& response = *http.response();
    long status = response.status();
    // Status 0 with no text means that no answer arrived, and the item repeats without regard to
    // the retry limit. An oversized body is excluded because the caller ends such an item with an
    // error.
    if (status == 0 && response.Text().empty() && !response.BodyTooLarge()) {
        RetryQueueItem(queueItem, true);
        return true;
    }
    switch (status) {
        // The item is set to repeat while the queue is paused, and ProcessingPauseRoutine lets it
        // out again after a fixed time.
        case PROCESSING:
            PauseQueue();
            RunOnHost(ProcessingPauseRoutine(m_anchor));
            RetryQueueItem(queueItem, true);
            return true;
        case LIVE_REDIRECT_ERROR:
            ProcessRedirect();
            RetryQueueItem(queueItem, true);
            return true;
        case VERSION_ERROR:
            PauseQueue();
            ShowForceUpgrade();
            return true;
        case MAINTENANCE_ERROR:
        // No routine is started to end this pause; the item waits as a repeat until the queue is
        // unpaused elsewhere.
        case SOFT_SERVER_MAINTENANCE:
            PauseQueue();
            RetryQueueItem(queueItem, true);
            return true;
        case LOCKED:
            PauseQueue();
            return true;
        default: return false;
    }
}

Engine::Routine Server::ProcessingPauseRoutine(WeakAnchor anchor) {
    co_await Engine::WaitForSecondsRealtime(PROCESSING_PAUSE_TIME);
    if (auto alive = anchor.lock()) (*alive)->UnPauseQueue();
}

void Server::ShowForceUpgrade() {
    // The queue pauses for the rest of the run, so this is reached once; a
    // pop-up that cannot be shown leaves the player without a word: a fault of
    // the scene's configuration.
    IDelegate* delegate = m_delegate.Get();
    if (!delegate || !delegate->GetForceUpgradePopUp()) {
        Engine::Log::Error("Server: the back end asks for a newer version, and no force-upgrade pop-up template is set");
        return;
    }
    if (!UI::PopupForceUpgrade::ShowForceUpgrade(delegate))
        Engine::Log::Error("Server: the back end asks for a newer version, and the force-upgrade pop-up could not be shown");
}

// Moves one step from LIVE to UAT or from UAT to STAGING; STAGING stays as it is. The base address
// is set again before the queue resumes, so the repeated request is built from the new one.
void Server::ProcessRedirect() {
    if (m_currentEnviroment == ServerEnviromentID::LIVE)
        m_currentEnviroment = ServerEnviromentID::UAT;
    else if (m_currentEnviroment == ServerEnviromentID::UAT)
        m_currentEnviroment = ServerEnviromentID::STAGING;
    // Saved at once: the choice must outlast a run that ends without a pause.
    Platform::KeyValueStore& store = Platform::KeyValueStore::Default();
    store.SetInt(CURRENT_ENVIRONMENT_KEY, static_cast<int32_t>(m_currentEnviroment));
    store.Flush();
    SetBaseURI();
    UnPauseQueue();
}

void Server::RetryQueueItem(const ItemPtr& queueItem, bool forceRetry) {
    // A forced repeat ignores the limit but still raises the count. After enough forced repeats,
    // the next ordinary failure therefore ends the item at once.
    if (forceRetry || queueItem->numRetries < MAX_RETRIES) {
        queueItem->status = QueueStatus::REPEAT;
        ++queueItem->numRetries;
        return;
    }
    QueueItemError(queueItem, ErrorTable(NETWORK_LOSS, "Max retries exceeded"));
}

void Server::QueueItemError(const ItemPtr& queueItem, const JsonTable& error) {
    // Set before the callbacks run, so one that looks at the queue or queues the same request
    // finds this item already ended.
    queueItem->status = QueueStatus::ERROR;
    if (m_observer) m_observer->OnRequestFailed(*queueItem, error);
    // Only requests flagged for later starts are kept. The address is rebuilt without the sent
    // uri's additions and serves the log message.
    if (const Request& request = queueItem->request; request.retryRequestFromDisk)
        m_failedSavedRequests.KeepFailed(*queueItem, error,
                                         CreateAuthURLPrefix(request.endpoint, request.uriObject, request.action));
    // A copy: a callback may withdraw requesters or queue new requests.
    std::vector<QueueCallbacks> callbacks = queueItem->callbacks;
    for (const QueueCallbacks& c : callbacks) RunCallback("error", c.error, error);
}

void Server::DeliverFinished(const ItemPtr& queueItem, const ResponseHandlerPtr& handler) {
    if (m_observer) m_observer->OnRequestFinished(*queueItem);
    // Copied for the same reason as in QueueItemError. All requesters merged into this item
    // receive the same handler.
    std::vector<QueueCallbacks> callbacks = queueItem->callbacks;
    for (const QueueCallbacks& c : callbacks) RunCallback("finished", c.finished, handler);
}

bool Server::ShouldFreezeRequests(const JsonTable& resources) {
    const JsonTable* extra = TableMember(resources, "extra_data");
    // The presence of the key alone freezes requests; its value is not read, so even false counts.
    return extra && extra->Contains("freeze_requests");
}

Engine::Routine Server::ProcessResponseRecieved(WeakAnchor anchor, std::shared_ptr<HTTP::Request> http,
                                                ItemPtr queueItem) {
    // The plain pointer stays usable between waits only, so the anchor is checked again after
    // every co_await before self is touched.
    Server* self = nullptr;
    {
        auto alive = anchor.lock();
        if (!alive) co_return;
        self = *alive;
    }
    if (self->m_observer) self->m_observer->OnAnswerReceived(*queueItem, *http);
    // The requesters have already been told of the time-out, so a late answer reaches the observer
    // and nobody else.
    if (queueItem->status == QueueStatus::TIMEOUT) co_return;
    // Stopped before the decoding, so a time-out cannot end an item whose answer is already here.
    if (queueItem->responseTimeout > 0.0f) self->StopTimeout(*queueItem);
    if (queueItem->status == QueueStatus::CANCELED) co_return;

    if (self->CheckServerKnownErrors(*http, queueItem)) co_return;
    if (http->method() == "HEAD") {
        // The answer to a HEAD request carries no document, so the flag is cleared and the item
        // queued again for the real request. This uses one of its retries.
        queueItem->request.doHeadRequest = false;
        self->RetryQueueItem(queueItem, false);
        co_return;
    }
    if (!http->response()) {
        self->RetryQueueItem(queueItem, false);
        co_return;
    }
    const long httpStatus = http->response()->status();
    const std::string httpMessage = http->response()->message();
    if (http->response()->BodyTooLarge()) {
        // The back end answered; sending again would fetch the same answer again.
        self->QueueItemError(queueItem, ErrorTable(NO_CODE_RETURNED, httpMessage));
        co_return;
    }

    // Envelope, on a worker.
    auto outer = std::make_shared<DecodeJob>();
    outer->text = http->response()->Text();
    // The worker shares ownership of the job and touches nothing else, so it can finish even if
    // the server is destroyed meanwhile. The result is read only after the wait.
    auto decodeOuter = [outer] { outer->result = JSON::JsonDecode(outer->text); };
    co_await SVCore::Utils::WaitForThreadedTask(decodeOuter);
    if (anchor.expired()) co_return;

    const JsonTable* envelope = outer->result.GetTable();
    if (!envelope) {
        self->QueueItemError(queueItem, ErrorTable(httpStatus, httpMessage));
        co_return;
    }
    // A "message" in the envelope marks an error. Its integer "status" takes precedence over the
    // HTTP status: with status 403 inside an HTTP 500 answer the code is 403, and without it 500.
    // A message that is not a string is passed on as JSON text.
    if (const JsonValue* message = envelope->Find("message")) {
        const JsonValue* status = envelope->Find("status");
        std::optional<int64_t> code = IntegerOf(status);
        std::string text = message->IsString() ? message->AsString() : JSON::JsonEncode(*message).value_or("");
        self->QueueItemError(queueItem, ErrorTable(code.value_or(httpStatus), text));
        co_return;
    }
    // The response is a string that itself holds a JSON document, which is why a second decoding
    // follows.
    const JsonValue* responseText = envelope->Find("response");
    if (!responseText || !responseText->IsString()) {
        self->QueueItemError(queueItem, ErrorTable(httpStatus, "Answer without a response"));
        co_return;
    }

    // Answer document, on a worker.
    auto inner = std::make_shared<DecodeJob>();
    inner->text = responseText->AsString();
    auto decodeInner = [inner] { inner->result = JSON::JsonDecode(inner->text); };
    co_await SVCore::Utils::WaitForThreadedTask(decodeInner);
    if (anchor.expired()) co_return;

    JsonTable* answer = inner->result.GetTable();
    JsonValue* statusValue = answer ? answer->Find("status") : nullptr;
    JsonValue* resourcesValue = answer ? answer->Find("resources") : nullptr;
    JsonTable* status = statusValue ? statusValue->GetTable() : nullptr;
    JsonTable* resources = resourcesValue ? resourcesValue->GetTable() : nullptr;
    if (!status || !resources) {
        self->QueueItemError(queueItem, ErrorTable(httpStatus, "Answer without status or resources"));
        co_return;
    }
    // Taken before the status code is examined, so an answer that reports an error also sets the
    // clock.
    if (std::optional<int64_t> time = IntegerOf(answer->Find("time"))) self->m_clock.TakeServerTime(*time);

    // Written into the table as well, so a missing code and one that is no integer both end up as
    // NO_CODE_RETURNED below.
    if (!status->Contains("code")) status->Set("code", NO_CODE_RETURNED);
    int64_t code = IntegerOf(status->Find("code")).value_or(NO_CODE_RETURNED);
    const JsonValue* messageValue = status->Find("message");
    std::string message = messageValue && messageValue->IsString() ? messageValue->AsString() : std::string();

    // The range is checked before the cast, since 4294967496 would otherwise shrink to 200 and
    // could pass for a success.
    if (code >= INT32_MIN && code <= INT32_MAX && CheckStatusCodeSuccess(static_cast<int32_t>(code))) {
        queueItem->status = QueueStatus::FINISHED;
        // Forgotten as soon as the back end accepts the request, so it is not saved for another
        // start.
        self->m_failedSavedRequests.Forget(queueItem->cacheKey);
        bool frozen = ShouldFreezeRequests(*resources);
        // Each successful answer sets or lifts the freeze, so the first one without the key lets
        // requests through again.
        self->m_authDetails.SetFreezeRequests(frozen);
        // An answer that brings the freeze ends its item without creating a handler or running
        // callbacks, unless the request ignores the flag.
        if (frozen && !queueItem->request.ignoreFrozenRequestsFlag) co_return;
        ResponseHandlerPtr handler;
        try {
            // The resources are moved into the handler, so nothing after this may read them. If
            // reading throws, the item changes from finished to error and its requesters still
            // hear of it.
            handler = self->m_serverCache->CreateObjectHandler(std::move(*resources), queueItem->request,
                                                               queueItem->cacheKey, queueItem->dependantObject);
            const Request& req = queueItem->request;
            // The cache is searched only when the request wants such hits as part of its answer.
            if (handler && req.hitCacheSearch && req.hitCacheSearch->includeInServerResponse)
                handler->SearchCache(req.hitCacheSearch, req.helperCacheSearch);
        } catch (const std::exception& e) {
            Engine::Log::Exception(std::string("Server: reading an answer failed: ") + e.what());
            self->QueueItemError(queueItem, ErrorTable(code, "Answer could not be read"));
            co_return;
        }
        self->DeliverFinished(queueItem, handler);
        co_return;
    }
    if (code == NOTHING) {
        // Code 0 is neither success nor an error the back end names; end the item instead of leaving it hanging.
        self->QueueItemError(queueItem, ErrorTable(NOTHING, message.empty() ? "No status code" : message));
        co_return;
    }
    JsonTable error = ErrorTable(code, message);
    // Error callbacks receive the answer's resources along with the code and the message, so they
    // can read details the back end sent.
    error.Set("resources", std::move(*resources));
    self->QueueItemError(queueItem, error);
}

// ---- Pause, cache, identity ----

void Server::DoOnApplicationPause(bool paused) {
    if (!paused) return;
    // Written on this thread, so the write does not depend on a worker that may not run while the
    // application is paused. Waiting requests then get one immediate check instead of waiting for
    // the next tick. Resuming needs no action.
    WriteOutCache(false);
    CheckQueue();
}

void Server::WriteOutCache(bool threaded) {
    if (m_serverCache) m_serverCache->WriteOutSerializeCache(threaded);
}

void Server::SaveNewPlayerCreatedAuthDetails(const ResponseHandlerPtr& handler) {
    if (!handler) return;
    // The answer has to be saved first, because the session flag is derived from the player id it
    // brings.
    m_authDetails.SaveAuth(*handler);
    m_authSessionAvailable = !m_authDetails.authPlayerId().empty();
}

ServerCache::Record Server::GetObjectFromCache(const std::string& key) {
    std::optional<ServerCache::CacheItem> item = m_serverCache->GetObject(key);
    if (!item || !item->objectData) return nullptr;
    // The record's fields are filled here, on request, before it is handed out. An unknown key or
    // an item without data gives null.
    item->objectData->Populate();
    return item->objectData;
}

void Server::RemoveServerObject(const ServerCache::Record& document) {
    // A record without an object id has no key to remove and is left alone.
    if (document && document->objectID) m_serverCache->RemoveObject(*document->objectID);
}

}  // namespace SVServer::Server
