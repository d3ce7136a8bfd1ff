/*
 * Builds the analytics POST in two steps, because the queue flags belong to the request and not to
 * the options.
 */
#include "backend/services/analytics/server_analytics.h"

#include <utility>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

ServerAnalytics::AnalyticsOptions::AnalyticsOptions(SVCore::Utils::JsonList events,
                                                    bool forceRecordAnalytics)
    : m_events(std::move(events)), m_forceRecordAnalytics(forceRecordAnalytics) {}

void ServerAnalytics::AnalyticsOptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // Copies the list, since the method is const; the options keep their events and can be used
    // again.
    AddArg(args, "events", SVCore::Utils::JsonValue(m_events));
    // Left out rather than sent as false, so an ordinary batch carries no trace of the flag.
    if (m_forceRecordAnalytics) AddArg(args, "force_record_analytics", true);
}

void ServerAnalytics::Send(const AnalyticsOptions& requestOptions, Server::ErrorCallback errorCallback,
                           Server::ResponseCallback successCallback) {
    Server::Request request = ServiceRequest::Make("POST", ENDPOINT, requestOptions);
    // Both flags have to be set before Submit, which takes the request over by move.
    request.retryRequestFromDisk = true;
    request.ignoreFrozenRequestsFlag = true;
    ServiceRequest::Submit(std::move(request), requestOptions, std::move(errorCallback), std::move(successCallback),
                           nullptr);
}

}  // namespace SVServer::Requests
