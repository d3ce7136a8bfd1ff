#pragma once
// Request builder of the maker's own analytics: POST "analytics_events" with
// a batch of event objects. A batch is kept in the cache file until it is
// answered and queued again at the next start, it is sent while the back end
// has frozen requests, and its answer is not cached. Callers pass no
// callbacks.

#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class ServerAnalytics {
public:
    static constexpr const char* ENDPOINT = "analytics_events";

    class AnalyticsOptions : public BaseOptions {
    public:
        explicit AnalyticsOptions(SVCore::Utils::JsonList events, bool forceRecordAnalytics = false);

        // The base arguments, then "events" (also when empty) and, only when
        // the force flag is set, "force_record_analytics": true.
        void UpdateArgs(SVCore::Utils::JsonTable& args) const override;

        // The events to post, each built by the analytics provider.
        SVCore::Utils::JsonList m_events;
        // Asks the back end to record the events.
        bool m_forceRecordAnalytics;
    };

    static void Send(const AnalyticsOptions& requestOptions, Server::ErrorCallback errorCallback = {},
                     Server::ResponseCallback successCallback = {});
};

}  // namespace SVServer::Requests
