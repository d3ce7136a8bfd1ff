#pragma once
// Watches the request queue's traffic: each send, each answer the HTTP layer
// hands back, and how each item ended. Meant for reports and diagnostics; an
// observer only reads, never changes an item, and runs on the main thread
// inside the queue's own steps.

#include "core/json/json_value.h"

namespace HTTP {
class Request;
}

namespace SVServer::Server {

class QueueItem;

class IQueueObserver {
public:
    virtual ~IQueueObserver() = default;
    // The item went out; its `uri` is the full address just sent to.
    virtual void OnRequestSent(const QueueItem& item) = 0;
    // The HTTP layer completed the item's send: an answer (its status), or
    // none (status 0 and the platform's error text).
    virtual void OnAnswerReceived(const QueueItem& item, const HTTP::Request& http) = 0;
    // The item ended with this error table ({"code", "status"}); its error callbacks run next.
    virtual void OnRequestFailed(const QueueItem& item, const SVCore::Utils::JsonTable& error) = 0;
    // The item was answered with success; its finished callbacks run next.
    virtual void OnRequestFinished(const QueueItem& item) = 0;
};

}  // namespace SVServer::Server
