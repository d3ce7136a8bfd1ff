#pragma once
// Fixture of the request queue's tests: a fresh service layer with a real
// key-value store and data folder, the loopback back end on 127.0.0.1 as the
// back end of every environment, a Server started on it, and requesters
// that write what they were called with into one log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_document.h"
#include "backend/model/server_object_mappings.h"
#include "backend/client/server.h"
#include "backend/cache/response_object_handler.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/service_fixture.h"

namespace QueueTest {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Server::QueueStatus;
using SVServer::Server::Request;
using SVServer::Server::ResponseHandlerPtr;
using SVServer::Server::Server;

// The record the test resources answer with.
class Gadget : public SVServer::Requests::ServerObjectDocument {
public:
    std::optional<std::string> name;
    void AddMappings(SVServer::Server::MappingTable& table) const override {
        ServerObjectDocument::AddMappings(table);
        table.AddMapping("name", &Gadget::name);
    }
};

// One call a requester received.
struct Call {
    std::string who;
    std::string what;  // "finished", "cache" or "error"
    ResponseHandlerPtr handler;
    JsonTable error;
    int Code() const;
};

class ServerTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The next run: its record types are registered again, as the game's are.
    void Restart();

    // A Server on the loopback back end (the delegate may be none).
    void StartServer(SVServer::ServerInterface* delegate = nullptr);
    // A player made through the queue itself, its identity saved.
    void CreatePlayer();
    // GET gadgets[/id] with the given arguments.
    static Request GadgetRequest(const std::string& id = "", JsonTable args = {});
    // Queues with requesters that log under `who`.
    std::string Queue(Request request, const std::string& who, int64_t cacheTimeout = 0,
                      float responseTimeout = -1.0f, const std::string& group = "");
    // Steps frames (1 ms apart in wall time) until the condition holds.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Steps frames (1 ms apart in wall time) for that long, so that answers on their way arrive.
    void PumpFor(std::chrono::milliseconds wall) {
        RunUntil([] { return false; }, wall);
    }
    // Steps frames until `n` calls were logged.
    bool RunUntilCalls(std::size_t n) { return RunUntil([&] { return m_calls.size() >= n; }); }
    // Requests the back end saw on a path.
    std::size_t Seen(const std::string& path) const;
    // Status of the item under the key; once a check has dropped the ended
    // item, the status it had when its requester was called; else none.
    std::optional<QueueStatus> StatusOf(const std::string& key) const;
    // "who:what" of every call, in order.
    std::vector<std::string> CallLog() const;

    TestSupport::LoopbackBackend m_backend;
    std::unique_ptr<Server> m_server;
    std::vector<Call> m_calls;
    std::map<std::string, QueueStatus> m_statusAtCall;
};

}  // namespace QueueTest
