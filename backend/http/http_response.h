#pragma once
// The answer to an HTTP::Request. Status, message and text are read from the
// request's platform transfer, so they are meaningful once the request's
// completion callback runs.

#include <string>
#include <string_view>
#include <vector>

#include "backend/http/http_header_table.h"

namespace HTTP {

class Request;

class Response {
public:
    explicit Response(Request& request) : request(&request) {}

    // The answer body (UTF-8); empty before completion or without an answer.
    std::string Text() const;
    // The platform's transport error text, or "OK" when there is none.
    std::string message() const;
    // The HTTP status; 0 when no answer was received.
    long status() const;

    void AddHeader(std::string_view name, std::string_view value) { headers.AddHeader(name, value); }
    std::string GetHeader(std::string_view name) const { return headers.GetHeader(name); }
    std::vector<std::string> GetHeaders() const { return headers.GetHeaders(); }
    std::vector<std::string>& GetHeaders(std::string_view name) { return headers.GetHeaders(name); }

    Request* request;
    // Nothing fills it: the answer's own headers are not copied here.
    HeaderTable headers;
};

}  // namespace HTTP
