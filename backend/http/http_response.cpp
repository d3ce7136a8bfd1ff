/*
 * Answers each query by locking the weak reference to the request, which keeps it alive for the
 * read, and taking the value from the platform result stored there.
 */
#include "backend/http/http_response.h"

#include "backend/http/http_request.h"

namespace HTTP {

std::string Response::Text() const {
    auto owner = m_request.lock();
    return owner ? owner->m_webRequest.result.body : std::string();
}

// "OK" is also the result when the request is gone, so it does not prove that an answer arrived.
std::string Response::message() const {
    auto owner = m_request.lock();
    std::string error = owner ? owner->m_webRequest.result.ErrorText() : std::string();
    return error.empty() ? std::string("OK") : error;
}

bool Response::BodyTooLarge() const {
    auto owner = m_request.lock();
    return owner && owner->m_webRequest.result.bodyTooLarge;
}

long Response::status() const {
    auto owner = m_request.lock();
    return owner ? owner->m_webRequest.result.status : 0;
}

}  // namespace HTTP
