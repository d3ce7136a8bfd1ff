#pragma once
// The request service of ad impression reports. Nothing in the game
// constructs one; it is kept for the advertising module's impression hook.

#include <string>

#include "backend/services/base_server.h"

namespace SVServer::Requests {

class AdsServer : public BaseServer {
public:
    AdsServer();

    // Posts the impression report with the vendor id and the device time now;
    // the outcome is dropped.
    void SendMopubILRD(const std::string& jsonRepresentation);
};

}  // namespace SVServer::Requests
