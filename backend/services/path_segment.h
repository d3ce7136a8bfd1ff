#pragma once
// Identifiers that go into a request's address as a path segment (a product
// code, a player id) are escaped, so that no identifier can add segments, a
// query or a fragment, or climb out of its resource with "." or "..".

#include <string>
#include <string_view>

namespace SVServer::Requests {

class PathSegment {
public:
    // Percent-escapes every byte but A-Z a-z 0-9 - _ . ~; a segment that would
    // read "." or ".." has its dots escaped too.
    static std::string Escape(std::string_view identifier);
};

}  // namespace SVServer::Requests
