#pragma once
// One requester of a queue item: what to call on success, on failure and with
// a cached answer, and the group it belongs to (so a service can withdraw all
// of its requesters at once). Any callback may be empty.

#include <functional>
#include <memory>
#include <string>

#include "core/json/json_value.h"

namespace SVServer::Server {

class ResponseObjectHandler;

// Answers are shared: the cache keeps the handler of each request key, and a
// requester may keep the one it was given for as long as it likes.
using ResponseHandlerPtr = std::shared_ptr<ResponseObjectHandler>;
using ResponseCallback = std::function<void(const ResponseHandlerPtr&)>;
// The error table: an integer "code" and a text "status"; errors of the back
// end also carry its "resources".
using ErrorCallback = std::function<void(const SVCore::Utils::JsonTable&)>;

struct QueueCallbacks {
    ResponseCallback finished;
    ErrorCallback error;
    ResponseCallback cache;
    std::string group;
};

}  // namespace SVServer::Server
