/*
 * Escapes an identifier so that it stays one path segment.
 */
#include "backend/services/path_segment.h"

#include "backend/auth/auth_payload.h"

namespace SVServer::Requests {

std::string PathSegment::Escape(std::string_view identifier) {
    // The general escape keeps dots, so ".." becomes "%2E%2E" here, while "a..b" goes on below.
    if (identifier == "." || identifier == "..") {
        std::string dots;
        for (std::size_t i = 0; i < identifier.size(); ++i) dots += "%2E";
        return dots;
    }
    return Server::AuthPayload::EscapeQueryComponent(identifier);
}

}  // namespace SVServer::Requests
