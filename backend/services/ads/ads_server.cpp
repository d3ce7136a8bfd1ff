/*
 * Completes an impression report with the vendor id and the time of the call, then sends it
 * without a request group id.
 */
#include "backend/services/ads/ads_server.h"

#include "backend/services/ads/ads_requests.h"
#include "core/device/vendor_id.h"
#include "core/utils/time_utils.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

AdsServer::AdsServer() : BaseServer(Engine::TypeName<AdsServer>()) {}

void AdsServer::SendMopubILRD(const std::string& jsonRepresentation) {
    AdsRequests::MopubILDROptions options(SVCore::Utils::VendorID::get(), jsonRepresentation,
                                          SVCore::Utils::TimeUtils::GetEpochTimeMills());
    // No cached answer can be younger than 0 ms, so an earlier answer never stands in for a new
    // report.
    options.cacheTimeOut = 0;
    AdsRequests::MopubILRD(options, [](const SVCore::Utils::JsonTable&) {}, [](const Server::ResponseHandlerPtr&) {});
}

}  // namespace SVServer::Requests
