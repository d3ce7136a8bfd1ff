#pragma once
// The one dispatcher of HTTP completions: a component on the persistent scene
// object "HTTPResponseCallbackDispatcher". It owns the platform HTTP client;
// once per frame it collects finished transfers and calls each request's
// completion callback on the main thread, in the order the transfers completed.
// Completed m_requests may be queued from any thread.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/component.h"
#include "engine/ref.h"
#include "platform/net/http_client.h"

namespace HTTP {

class Request;

class ResponseCallbackDispatcher : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "HTTPResponseCallbackDispatcher";

    ResponseCallbackDispatcher();
    ~ResponseCallbackDispatcher() override;

    // The dispatcher, created (with its scene object) on first use.
    static ResponseCallbackDispatcher* Singleton();
    static bool Exists() { return static_cast<bool>(s_singleton); }
    static Engine::GameObject* DispatcherObject() { return s_dispatcherObject.Get(); }
    // Creates the scene object and the dispatcher.
    static void Init();

    // Thread-safe: the request's callback runs in a later update.
    void Enqueue(std::shared_ptr<Request> request);
    std::size_t QueuedCount() const;
    // The platform client every HTTP::Request is sent through.
    Platform::HttpClient& Client() { return *m_client; }

    // Collects finished transfers and runs the callbacks of every queued
    // request, oldest completion first (also called once per frame).
    void DispatchNow();

protected:
    void Update() override;

private:
    static Engine::Ref<ResponseCallbackDispatcher> s_singleton;
    static Engine::Ref<Engine::GameObject> s_dispatcherObject;

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Request>> m_requests;
    std::unique_ptr<Platform::HttpClient> m_client;
};

}  // namespace HTTP
