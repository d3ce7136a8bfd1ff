#include "backend/services/ads/ads_requests.h"

#include <utility>

#include "backend/queue/server_access.h"

namespace SVServer::Requests {

AdsRequests::MopubILDROptions::MopubILDROptions(std::string vendorID, std::string impressionData, int64_t deviceTime)
    : m_vendorID(std::move(vendorID)), m_impressionData(std::move(impressionData)), m_deviceTime(deviceTime) {}

void AdsRequests::MopubILDROptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    AddArg(args, "vendor_id", m_vendorID);
    AddArg(args, "ildr_response", m_impressionData);
    AddArg(args, "device_time_ms", m_deviceTime);
}

void AdsRequests::MopubILRD(const MopubILDROptions& options, Server::ErrorCallback errorCallback,
                            Server::ResponseCallback successCallback) {
    Server::Request request;
    request.method = "POST";
    request.endpoint = ENDPOINT;
    options.UpdateArgs(request.requestData.args);
    ServerAccess::AddRequest(std::move(request), options.requestGroupId.value_or(std::string()), std::move(errorCallback),
                             std::move(successCallback), nullptr, options.cacheTimeOut);
}

}  // namespace SVServer::Requests
