#pragma once
// Server: the client of the maker's REST back end. One instance lives for the
// whole run; the start-up sequence makes it, calls Initialise with the server
// interface component and registers it with the facade.
//
// Requests are queued under a queue key (an HMAC of their arguments keyed
// with their address), so identical requests merge into one call whose
// answer reaches every requester in joining order. A fresh cached answer is
// delivered synchronously inside QueueRequest and costs no traffic; a stale
// one goes to the cache callback and the request is sent anyway. Every 0.5 s
// of real time a check sends waiting items (signed, see AuthPayload), at most
// MAX_SENDS_PER_CHECK of them, in queue order from where the last check
// stopped, so a backlog goes out over several checks and every waiting item
// has its turn (the check at a pause is bounded the same way). The answer is
// decoded on two worker threads (envelope, then answer document)
// while a routine waits frame by frame, turned into a ResponseObjectHandler
// through the object cache and handed to the requesters.
//
// Every item ends: a success calls the finished callbacks, everything else
// that is not a retry calls the error callbacks with {"code", "status"} (and
// "resources" for an error of the back end). The special codes: 202 pauses
// the queue for 30 s and sends again; 421 falls back to the next environment
// and sends again; 426 pauses for the run and shows the force-upgrade pop-up;
// 423 pauses for the run; 428 and 503 pause for the run and keep the item
// waiting; an answer that never reached the device (status 0) is sent again
// without limit. An exception thrown by a requester's callback is logged at
// the queue's boundary and the other requesters are still called.
//
// Main thread only, except the two decodes of each answer, which work on
// their own copies. When the queue is idle, a check allocates nothing and
// blocks on nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/auth/auth_details.h"
#include "backend/client/saved_requests.h"
#include "backend/client/server_clock.h"
#include "backend/cache/cache_owner.h"
#include "backend/cache/server_cache.h"
#include "backend/model/server_object_factory.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/queue/queue_item.h"
#include "backend/queue/queue_observer.h"
#include "backend/queue/request.h"
#include "backend/queue/request_queue.h"
#include "backend/queue/request_queue_interface.h"
#include "backend/queue/status_codes.h"
#include "core/json/json_value.h"
#include "core/utils/hmac_signer.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace HTTP {
class Request;
}

namespace SVServer {
class ServerInterface;
}

namespace SVServer::Server {

// The status codes are the queue's own (Server::VERSION_ERROR, ...).
class Server : public ICacheOwner, public IRequestQueue, public StatusCodes {
public:
    enum class ServerEnviromentID : int32_t { UNKNOWN = 0, STAGING = 1, UAT = 2, LIVE = 3, NUM = 4 };
    // The server interface component of the first scene is the delegate.
    using IDelegate = ServerInterface;

    static constexpr int32_t MAX_RETRIES = 2;
    static constexpr float QUEUE_REFRESH_TIME = 0.5f;
    // Sends of one check. A check runs inside a frame and a send costs several
    // microseconds (building, signing, handing over), so a start with
    // thousands of waiting items must not send them all at once; 100 a check
    // is 200 a second, more than the HTTP client's few transfers per host
    // complete over a real network, so the bound does not slow the queue down.
    static constexpr std::size_t MAX_SENDS_PER_CHECK = 100;
    // Seconds of real time a 202 answer pauses the queue.
    static constexpr float PROCESSING_PAUSE_TIME = 30.0f;
    static constexpr const char* INSTALLED_ON_VERSION_KEY = "installed_on_version_key";
    static constexpr const char* CURRENT_ENVIRONMENT_KEY = "currentServerEnviroment";
    static constexpr const char* DIFF_VERSIONS_RESOURCE = "Configs/Diffs/DiffVersions";
    // See ServerClock and SavedRequests.
    static constexpr int64_t MAX_SERVER_TIME_OFFSET_MS = ServerClock::MAX_SERVER_TIME_OFFSET_MS;
    static constexpr int64_t MAX_SAVED_REQUEST_AGE_MS = SavedRequests::MAX_SAVED_REQUEST_AGE_MS;

    // Registers the framework's own record types (after the game's).
    using TypeRegistration = std::function<void()>;

    Server();
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Start: environment, identity, record types, the tick routine, the
    // version check of the cache. Called once; the delegate may be none.
    void Initialise(IDelegate* delegate);

    // Queues one request (see the header comment); returns its queue key.
    // Arguments that cannot be encoded fail the request at once through the
    // error callback and give the empty key.
    std::string QueueRequest(Request request, std::string groupId, ErrorCallback errorCallback,
                             ResponseCallback finishedCallback, ResponseCallback cacheCallback, int64_t cacheTimeout,
                             float responseTimeout) override;
    // One check: sends up to MAX_SENDS_PER_CHECK waiting items in queue
    // order, starting after the last item the previous check looked at and
    // going round once at most; empties the map when a full round found
    // nothing to send and nothing in progress.
    void CheckQueue();
    void FlushQueue() { CheckQueue(); }

    int64_t GetServerAdjustedEpochTimeMills() const { return m_clock.GetServerAdjustedEpochTimeMills(); }
    int64_t GetUTCOffset() const override { return m_clock.GetUTCOffset(); }
    bool IsCurrentEnvironmentLive() const { return m_currentEnviroment == ServerEnviromentID::LIVE; }
    ServerEnviromentID GetCurrentEnvironment() const { return m_currentEnviroment; }
    const std::string& GetBaseURI() const { return m_baseURI; }
    bool IsNewVersion() const { return m_isNewVersion; }
    bool IsNewInstallation() const { return m_isNewInstallation; }
    bool HasInternet() const { return m_hasInternet; }
    bool IsQueueActive() const { return m_queueActive; }
    bool IsQueuePaused() const { return m_queuePaused; }

    const RequestQueue& GetRequestQueue() const { return m_requestQueue; }
    ServerCache& GetServerCache() { return *m_serverCache; }
    AuthDetails& GetAuthPlayer() { return m_authDetails; }
    const AuthDetails& GetAuthPlayer() const { return m_authDetails; }

    // Pause: the cache file is written at once and the queue checked once.
    void DoOnApplicationPause(bool paused);
    // Nothing further happens at quit.
    void DoOnApplicationQuit() {}
    void WriteOutCache(bool threaded);

    // Tells `observer` of every send, answer and end of an item; none to stop.
    // The observer must outlive the server or be cleared first.
    void SetObserver(IQueueObserver* observer) { m_observer = observer; }

    void PauseQueue() { m_queuePaused = true; }
    void UnPauseQueue() { m_queuePaused = false; }
    // Withdraws every requester of the group; an item marked to be dropped
    // that is left without requesters before it was sent is CANCELED.
    void CancelGroupRequest(const std::string& groupId);
    void MarkRequestAsTrashable(const std::string& queueKey, bool ditch);

    // Saves the identity issued with a new player (the new-user hook).
    void SaveNewPlayerCreatedAuthDetails(const ResponseHandlerPtr& handler);
    template <class T>
    void RegisterProjectServerObject(const std::string& objectType);
    // Appends one registration of framework record types, run by every later
    // Initialise after the game's own registrations (modules of higher layers
    // add theirs at start).
    static void AddFrameworkTypeRegistration(TypeRegistration registration);
    static void ResetFrameworkTypeRegistrations();

    // Cache pass-throughs.
    ServerCache::Record GetObjectFromCache(const std::string& key);
    template <class T>
    std::shared_ptr<T> GetObjectFromCache(const std::string& key) {
        return std::dynamic_pointer_cast<T>(GetObjectFromCache(key));
    }
    template <class T>
    std::shared_ptr<T> CreateServerObject() {
        return m_serverCache->CreateServerObject<T>();
    }
    void RemoveServerObject(const ServerCache::Record& document);
    void SetCacheItemImportant(const std::string& key, bool important) {
        m_serverCache->SetCacheItemImportant(key, important);
    }
    void ClearCache() { m_serverCache->Clear(); }
    void NukeLocalCache() { m_serverCache->NukeLocalCache(); }

    // ICacheOwner.
    bool AreRequestsFrozen() const override { return m_authDetails.freezeRequests(); }
    std::vector<Request> GetRequestsToSave() const override;
    bool QueueSavedRequest(Request request) override;
    std::string GetQueueKey(const QueueItem& item) const override { return item.cacheKey; }

    // Base address + endpoint [+ "/" + object] [+ "/" + action].
    std::string CreateAuthURLPrefix(const std::optional<std::string>& endpoint,
                                    const std::optional<std::string>& serverObject,
                                    const std::optional<std::string>& action) const;
    // The queue key of an item: Base64 HMAC-SHA256 keyed with its address
    // prefix over the back-end JSON text of its arguments; none when the
    // arguments cannot be encoded.
    static std::optional<std::string> CreateQueueKey(const QueueItem& queueItem);
    // Versions newer than `savedVersion` in the packaged diff list, in file order.
    static std::vector<std::string> ReadDiffVersions(const std::string& savedVersion);
    // Dotted numeric comparison: negative, 0 or positive.
    static int CompareVersions(std::string_view a, std::string_view b);

private:
    using ItemPtr = RequestQueue::ItemPtr;
    // Routines hold this weakly and end once the server is gone.
    using Anchor = std::shared_ptr<Server* const>;
    using WeakAnchor = std::weak_ptr<Server* const>;

    void SetBaseURI();
    void RegisterServerObjects();
    void StartQueue();
    void InitialiseCache();
    void AuthRequest(const ItemPtr& queueItem);
    bool CheckServerKnownErrors(const HTTP::Request& http, const ItemPtr& queueItem);
    void RetryQueueItem(const ItemPtr& queueItem, bool forceRetry);
    void QueueItemError(const ItemPtr& queueItem, const SVCore::Utils::JsonTable& error);
    void DeliverFinished(const ItemPtr& queueItem, const ResponseHandlerPtr& handler);
    void ProcessRedirect();
    void ShowForceUpgrade();
    void StopTimeout(QueueItem& queueItem);
    static bool ShouldFreezeRequests(const SVCore::Utils::JsonTable& resources);

    static Engine::Routine TickRoutine(WeakAnchor anchor);
    static Engine::Routine ProcessingPauseRoutine(WeakAnchor anchor);
    static Engine::Routine TimeoutRequest(WeakAnchor anchor, ItemPtr queueItem);
    static Engine::Routine ProcessResponseRecieved(WeakAnchor anchor, std::shared_ptr<HTTP::Request> http,
                                                   ItemPtr queueItem);

    std::vector<std::string> m_objectTypesToKeepInCache;
    RequestQueue m_requestQueue;
    // Position in m_requestQueue where the next check starts looking.
    std::size_t m_checkCursor = 0;
    // The creation key, set up once for every send it signs.
    SVCore::Utils::HMACSigner m_signer;
    bool m_queueActive = false;
    bool m_authSessionAvailable = false;
    std::string m_baseURI;
    std::unique_ptr<ServerCache> m_serverCache;
    bool m_hasInternet = true;
    bool m_queuePaused = false;
    ServerClock m_clock;
    SavedRequests m_failedSavedRequests;
    bool m_isNewVersion = false;
    bool m_isNewInstallation = false;
    ServerEnviromentID m_currentEnviroment = ServerEnviromentID::UNKNOWN;
    AuthDetails m_authDetails;
    // The interface component; reads as none once the engine destroyed it.
    Engine::Ref<IDelegate> m_delegate;
    Engine::RoutineHandle m_tickRoutine;
    Anchor m_anchor;
    IQueueObserver* m_observer = nullptr;

    static std::vector<TypeRegistration> s_frameworkTypes;
};

template <class T>
void Server::RegisterProjectServerObject(const std::string& objectType) {
    ServerObjectFactory::RegisterType<T>(objectType);
}

}  // namespace SVServer::Server
