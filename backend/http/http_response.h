#pragma once
// The answer to an HTTP::Request. Status, message and text are read from the
// platform's answer that was moved into the request, so they are meaningful
// once the request's completion callback runs.
//
// Lifetime: the response refers to its request weakly; once the request is
// gone it reads as no answer (status 0, empty text, "OK").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/http/http_header_table.h"

namespace HTTP {

class Request;

class Response {
public:
    explicit Response(std::weak_ptr<const Request> request) : m_request(std::move(request)) {}

    // The answer body (UTF-8); empty before completion or without an answer.
    std::string Text() const;
    // The platform's error text when it has one (a transport failure, or the
    // status line of an answer with a status outside 2xx), otherwise "OK".
    std::string message() const;
    // The HTTP status; 0 when no answer was received.
    long status() const;
    // An answer came but its body was longer than Request::MAX_ANSWER_BYTES:
    // status 0 and no text, yet no transport failure to retry.
    bool BodyTooLarge() const;

    // The response's own header table; the transport does not fill it.
    void AddHeader(std::string_view name, std::string_view value) { m_headers.AddHeader(name, value); }
    std::string GetHeader(std::string_view name) const { return m_headers.GetHeader(name); }
    std::vector<std::string> GetHeaders() const { return m_headers.GetHeaders(); }
    std::vector<std::string>& GetHeaders(std::string_view name) { return m_headers.GetHeaders(name); }

    // The request this answers; none once it is gone.
    std::shared_ptr<const Request> request() const { return m_request.lock(); }

private:
    std::weak_ptr<const Request> m_request;
    HeaderTable m_headers;
};

}  // namespace HTTP
