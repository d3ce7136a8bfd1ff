/*
 * Adds the three report values to the common arguments and submits them as one POST.
 */
#include "backend/services/ads/ads_requests.h"

#include <utility>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

AdsRequests::MopubILDROptions::MopubILDROptions(std::string vendorID, std::string impressionData, int64_t deviceTime)
    : m_vendorID(std::move(vendorID)), m_impressionData(std::move(impressionData)), m_deviceTime(deviceTime) {}

void AdsRequests::MopubILDROptions::UpdateArgs(SVCore::Utils::JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // AddArg throws on a repeated key, so these names must differ from each other and from the
    // base keys.
    AddArg(args, "vendor_id", m_vendorID);
    // Goes in as one string value, not as a nested object: a report {"a":1} travels as quoted text
    // that the receiver has to parse again.
    AddArg(args, "ildr_response", m_impressionData);
    AddArg(args, "device_time_ms", m_deviceTime);
}

void AdsRequests::MopubILRD(const MopubILDROptions& options, Server::ErrorCallback errorCallback,
                            Server::ResponseCallback successCallback) {
    ServiceRequest::Submit(ServiceRequest::Make("POST", ENDPOINT, options), options, std::move(errorCallback),
                           std::move(successCallback), nullptr);
}

}  // namespace SVServer::Requests
