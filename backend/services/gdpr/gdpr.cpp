/*
 * Writes the consent list into the request arguments and submits the consent PUT. UpdateArgs
 * serves the options side, Update sets the flags that let the request outlast a restart and pass a
 * freeze.
 */
#include "backend/services/gdpr/gdpr.h"

#include <utility>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

void GDPR::GDPROptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    SVCore::Utils::JsonList list;
    // Null elements are skipped, so the uploaded list may be shorter than m_consentList; the
    // others keep their order.
    for (const auto& element : m_consentList)
        if (element) list.emplace_back(element->GenerateHashTable(true));
    AddArg(args, "consent_list", std::move(list));
}

void GDPR::Update(const GDPROptions& options, Server::ErrorCallback errorCallback,
                  Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback) {
    Server::Request request = ServiceRequest::Make("PUT", ENDPOINT, options);
    request.action = std::string(ACTION);
    request.retryRequestFromDisk = true;
    request.ignoreFrozenRequestsFlag = true;
    request.cacheToDisk = false;
    // Submitted with the empty group id and a cache time-out of 0.
    GDPROptions submitted = options;
    // The reset is made on a copy because options is const. Make was given the original, so the
    // reset values reach only Submit.
    submitted.requestGroupId = std::string();
    submitted.cacheTimeOut = 0;
    ServiceRequest::Submit(std::move(request), submitted, std::move(errorCallback), std::move(successCallback),
                           std::move(cacheCallback));
}

}  // namespace SVServer::Requests
