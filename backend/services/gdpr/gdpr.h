#pragma once
// The consent request: PUT "gdpr" with action "consent" and the list of
// consent elements. Kept in the cache file until answered (queued again at
// the next start) and sent also while other requests are frozen.

#include <memory>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"
#include "backend/services/gdpr/gdpr_consent_record.h"

namespace SVServer::Requests {

class GDPR {
public:
    static constexpr const char* ENDPOINT = "gdpr";
    static constexpr const char* ACTION = "consent";

    class GDPROptions : public BaseOptions {
    public:
        explicit GDPROptions(std::vector<std::shared_ptr<GDPRConsentRecord::Element>> consentList)
            : m_consentList(std::move(consentList)) {}
        // The common arguments, then "consent_list": each element's uploadable form, in order.
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;

        std::vector<std::shared_ptr<GDPRConsentRecord::Element>> m_consentList;
    };

    static void Update(const GDPROptions& options, Server::ErrorCallback errorCallback,
                       Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback = {});
};

}  // namespace SVServer::Requests
