/*
 * Streams a record's text, with a fixed placeholder when it holds none.
 */
#include "backend/model/record_text.h"

#include <ostream>

namespace SVServer::Requests {

std::ostream& operator<<(std::ostream& os, const RecordText& text) {
    return text.has_value() ? os << *text : os << "(none)";
}

}  // namespace SVServer::Requests
