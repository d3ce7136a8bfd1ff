#pragma once
// What the run asked of the back end and what it answered, per request (method
// and path): how often it was sent, each HTTP status answered (or that no
// answer came, with the platform's reason), each error code it failed with,
// how often it finished, and whether it was still waiting when the run quit.
// Fed by the request queue as its observer; printed by the report. Texts that
// come from the network are cut short and stripped of control characters.
// Never holds a query or body: no signature, key or token reaches it.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "backend/queue/queue_observer.h"
#include "backend/queue/request_queue.h"

namespace Heist {

class RequestLog : public SVServer::Server::IQueueObserver {
public:
    void OnRequestSent(const SVServer::Server::QueueItem& item) override;
    void OnAnswerReceived(const SVServer::Server::QueueItem& item, const HTTP::Request& http) override;
    void OnRequestFailed(const SVServer::Server::QueueItem& item, const SVCore::Utils::JsonTable& error) override;
    void OnRequestFinished(const SVServer::Server::QueueItem& item) override;

    // Notes the items still waiting (to be sent, or for their answer) at quit.
    void NoteWaiting(const SVServer::Server::RequestQueue& queue);
    // One line per request in the order first seen, or "requests: none".
    void Print(std::FILE* out) const;

private:
    struct Entry {
        int sent = 0;
        std::map<long, int> answers;  // HTTP status (0: no answer) -> count
        std::string noAnswerReason;   // the platform's text of the last missing answer
        std::map<int64_t, int> failures;  // error code -> count
        std::string failureText;          // "status" of the last failure
        int finished = 0;
        int waitingToSend = 0;
        int waitingForAnswer = 0;
    };

    Entry& At(const SVServer::Server::QueueItem& item);

    std::vector<std::string> m_order;
    std::map<std::string, Entry> m_entries;
};

}  // namespace Heist
