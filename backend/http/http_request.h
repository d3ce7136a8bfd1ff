#pragma once
// One HTTP request of the back-end client over the platform's HTTP client: a
// header table, an optional body (a table sent as back-end JSON), and a send
// whose completion callback runs on the main thread, delivered by the
// ResponseCallbackDispatcher in the order the transfers completed.
//
// Lifetime: a request is owned by std::shared_ptr. From Send until its
// completion callback ran, the platform client keeps it alive; its Response
// refers back to it weakly and reads as "no answer" once it is gone. Redirects
// are followed only within the request's own origin, so its headers and body
// never go elsewhere.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/http/http_header_table.h"
#include "backend/http/web_request.h"
#include "core/json/json_value.h"

namespace HTTP {

class Response;
class ResponseAsyncHandler;

class Request : public std::enable_shared_from_this<Request> {
public:
    using Callback = std::function<void(Request&)>;

    // The longest answer body taken. The back end's largest answers (the
    // settings document, the product catalogue) are a few MiB; a longer body
    // is no answer of ours, and decoding it into records would cost many
    // times its size in memory. A longer one is an error answer, not resent.
    static constexpr std::size_t MAX_ANSWER_BYTES = 8u * 1024u * 1024u;

    // A request without body.
    Request(std::string method, std::string uri);
    Request(std::string method, std::string uri, bool useCache);
    // Body: the UTF-8 back-end JSON text of `data`, with "Content-Type: application/json".
    Request(std::string method, std::string uri, const SVCore::Utils::JsonTable& data);
    virtual ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    void AddHeader(std::string_view name, std::string_view value) { m_headers.AddHeader(name, value); }
    void SetHeader(std::string_view name, std::string_view value) { m_headers.SetHeader(name, value); }
    std::string GetHeader(std::string_view name) const { return m_headers.GetHeader(name); }
    std::vector<std::string> GetHeaders() const { return m_headers.GetHeaders(); }
    std::vector<std::string>& GetHeaders(std::string_view name) { return m_headers.GetHeaders(name); }

    // Starts the transfer. `callback` runs once, on the main thread, inside the
    // dispatcher's frame update after the transfer completed. The request must
    // be owned by a std::shared_ptr and is sent once; a second send throws
    // std::logic_error.
    virtual void Send(Callback callback);

    const std::optional<std::string>& BodyRaw() const { return m_bodyRaw; }
    const std::string& method() const { return m_method; }
    // The full address, query included.
    const std::string& uri() const { return m_uri; }
    // Kept from the constructor; the transport does not read it.
    bool useCache() const { return m_useCache; }
    // The answer object, made by Send; none before.
    const std::shared_ptr<Response>& response() const { return m_response; }
    // True once the transfer completed (with an answer or a failure).
    bool IsDone() const { return m_webRequest.done; }

    // Runs the completion callback once (the dispatcher calls it). The callback
    // is taken out first, so one that holds its own request leaves no cycle.
    void RunCompletedCallback();

private:
    friend class Response;
    friend class ResponseAsyncHandler;

    void GetResponse();

    std::optional<std::string> m_bodyRaw;
    WebRequest m_webRequest;
    std::string m_method = "GET";
    std::string m_uri;
    std::shared_ptr<Response> m_response;
    bool m_useCache = false;
    HeaderTable m_headers;
    Callback m_completedCallback;
};

}  // namespace HTTP
