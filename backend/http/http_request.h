#pragma once
// One HTTP request of the back-end client over the platform's HTTP client: a
// header table, an optional body (a table sent as back-end JSON), and a send
// whose completion callback runs on the main thread, delivered by the
// ResponseCallbackDispatcher in the order the transfers completed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/http/http_header_table.h"
#include "core/json/json_value.h"
#include "platform/http_client.h"

namespace HTTP {

class Response;
class ResponseAsyncHandler;

// The platform transfer behind one request.
struct WebRequest {
    Platform::HttpRequestId id = 0;
    bool sent = false;
    bool done = false;
    Platform::HttpResponse result;
};

class Request : public std::enable_shared_from_this<Request> {
public:
    using Callback = std::function<void(Request&)>;

    // A request without body.
    Request(std::string method, std::string uri);
    Request(std::string method, std::string uri, bool useCache);
    // Body: the UTF-8 back-end JSON text of `data`, with "Content-Type: application/json".
    Request(std::string method, std::string uri, const SVCore::Utils::JsonTable& data);
    virtual ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    void AddHeader(std::string_view name, std::string_view value) { headers.AddHeader(name, value); }
    void SetHeader(std::string_view name, std::string_view value) { headers.SetHeader(name, value); }
    std::string GetHeader(std::string_view name) const { return headers.GetHeader(name); }
    std::vector<std::string> GetHeaders() const { return headers.GetHeaders(); }
    std::vector<std::string>& GetHeaders(std::string_view name) { return headers.GetHeaders(name); }

    // Starts the transfer. `callback` runs once, on the main thread, inside the
    // dispatcher's frame update after the transfer completed. The request must
    // be owned by a std::shared_ptr (it stays alive until the callback ran) and
    // is sent once; a second send throws std::logic_error.
    virtual void Send(Callback callback);

    const std::optional<std::string>& BodyRaw() const { return m_bodyRaw; }

private:
    void GetResponse();

    std::optional<std::string> m_bodyRaw;
    std::unique_ptr<ResponseAsyncHandler> m_responseHandler;

public:
    WebRequest webRequest;
    std::string method = "GET";
    std::string uri;  // the full address, query included
    std::shared_ptr<Response> response;  // made by Send
    bool useCache = false;               // kept; nothing reads it
    HeaderTable headers;
    Callback completedCallback;
};

}  // namespace HTTP
