#pragma once
// The consent request service: sends one consent element per answer. Neither
// outcome is reported; an unanswered request is sent again at the next start.

#include <cstdint>
#include <string>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class GDPRServer : public BaseServer {
public:
    GDPRServer();

    void UpdateGDPRAgreed(const std::string& version, bool agreed, int64_t time);
    void UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed, int64_t time);

private:
    void SendUpdatedGDPRAgreed(const std::string& version, bool agreed, int64_t time);
    void GDPRSuccess(const Server::ResponseHandlerPtr& response);
    void GDPRError(const SVCore::Utils::JsonTable& error);
};

}  // namespace SVServer::Requests
