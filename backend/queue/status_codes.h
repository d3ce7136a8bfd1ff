#pragma once
// The codes a queue item can end with: the back end's status codes the queue
// knows by name, and the two the client makes itself (a response time-out and
// a send that ran out of retries). Request builders and the queue share them.

#include <cstdint>

namespace SVServer::Server {

struct StatusCodes {
    static constexpr int32_t NO_CODE_RETURNED = -1;
    static constexpr int32_t NOTHING = 0;
    static constexpr int32_t REQUEST_SUCCESS = 200;
    static constexpr int32_t CREATE_SUCCESS = 201;
    static constexpr int32_t PROCESSING = 202;
    static constexpr int32_t UPDATE_SUCCESS = 203;
    static constexpr int32_t AUTH_SUCCESS = 205;
    static constexpr int32_t UNAUTHORIZED = 401;
    static constexpr int32_t FORBIDDEN = 403;
    static constexpr int32_t NOT_FOUND = 404;
    static constexpr int32_t CONFLICT = 409;
    static constexpr int32_t LIVE_REDIRECT_ERROR = 421;
    static constexpr int32_t LOCKED = 423;
    static constexpr int32_t FAILED_DEPENDENCY = 424;
    static constexpr int32_t VERSION_ERROR = 426;
    static constexpr int32_t SOFT_SERVER_MAINTENANCE = 428;
    static constexpr int32_t MAINTENANCE_ERROR = 503;
    static constexpr int32_t REQUEST_TIMEOUT = -100;
    static constexpr int32_t NETWORK_LOSS = -101;

    static constexpr bool CheckStatusCodeSuccess(int32_t statusCode) {
        return statusCode == REQUEST_SUCCESS || statusCode == CREATE_SUCCESS || statusCode == UPDATE_SUCCESS ||
               statusCode == AUTH_SUCCESS;
    }
};

}  // namespace SVServer::Server
