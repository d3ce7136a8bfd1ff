#pragma once
// The platform transfer behind one HTTP::Request: whether it was sent, and
// the platform's answer, moved in once the transfer completed.

#include "platform/net/http_client.h"

namespace HTTP {

struct WebRequest {
    bool sent = false;
    bool done = false;
    Platform::HttpRequestId id = 0;
    Platform::HttpResponse result;  // meaningful once done
};

}  // namespace HTTP
