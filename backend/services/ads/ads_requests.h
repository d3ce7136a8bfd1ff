#pragma once
// Request builder of ad impression reports: POST "mopub-impressions" with the
// device's vendor id, the impression report as given (JSON text) and the
// device time; not written to the cache file, no cache callback.

#include <cstdint>
#include <string>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"

namespace SVServer::Requests {

class AdsRequests {
public:
    static constexpr const char* ENDPOINT = "mopub-impressions";

    class MopubILDROptions : public BaseOptions {
    public:
        MopubILDROptions(std::string vendorID, std::string impressionData, int64_t deviceTime);

        // The base arguments, then "vendor_id", "ildr_response" and
        // "device_time_ms" (a 64-bit integer).
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;

        std::string m_vendorID;
        // Passed on unchanged.
        std::string m_impressionData;
        // Milliseconds since 1970 UTC.
        int64_t m_deviceTime;
    };

    static void MopubILRD(const MopubILDROptions& options, Server::ErrorCallback errorCallback,
                          Server::ResponseCallback successCallback);
};

}  // namespace SVServer::Requests
