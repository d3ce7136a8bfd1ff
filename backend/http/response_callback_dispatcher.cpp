/*
 * Carries finished HTTP transfers to their requests' callbacks. Each update lets the platform
 * client run its completions, which queue requests through Enqueue, and then empties that queue
 * one request at a time. The mutex guards only the queue.
 */
#include "backend/http/response_callback_dispatcher.h"

#include "backend/http/http_request.h"
#include "engine/game_object.h"
#include "engine/runtime.h"

namespace HTTP {

Engine::Ref<ResponseCallbackDispatcher> ResponseCallbackDispatcher::s_singleton;
Engine::Ref<Engine::GameObject> ResponseCallbackDispatcher::s_dispatcherObject;

ResponseCallbackDispatcher::ResponseCallbackDispatcher() : m_client(std::make_unique<Platform::HttpClient>()) {}

// The client goes first: its worker stops and no platform callback runs any more.
ResponseCallbackDispatcher::~ResponseCallbackDispatcher() { m_client.reset(); }

ResponseCallbackDispatcher* ResponseCallbackDispatcher::Singleton() {
    // The reference also reads as none once the component is destroyed, so the next call builds a
    // new dispatcher.
    if (!s_singleton) Init();
    return s_singleton.Get();
}

void ResponseCallbackDispatcher::Init() {
    Engine::GameObject* object = Engine::GameObject::Create(OBJECT_NAME);
    // Without this a scene change would destroy the object, and with it the client and its running
    // transfers.
    Engine::DontDestroyOnLoad(object);
    s_dispatcherObject = object;
    s_singleton = object->AddComponent<ResponseCallbackDispatcher>();
}

void ResponseCallbackDispatcher::Enqueue(std::shared_ptr<Request> request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

std::size_t ResponseCallbackDispatcher::QueuedCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void ResponseCallbackDispatcher::Update() { DispatchNow(); }

void ResponseCallbackDispatcher::DispatchNow() {
    // The platform hands finished transfers over in completion order; each one
    // lands in `m_requests`.
    m_client->DispatchCompletions();
    // The queue is checked again on each pass, so a request queued by a callback is still served
    // in this call.
    for (;;) {
        std::shared_ptr<Request> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_requests.empty()) break;
            next = std::move(m_requests.front());
            m_requests.pop_front();
        }
        // Runs outside the lock: std::mutex is not recursive, so a callback that calls Enqueue or
        // QueuedCount would otherwise deadlock.
        next->RunCompletedCallback();
    }
}

}  // namespace HTTP
