#pragma once
// Options of one request: the paging and search arguments every request
// carries, the caller's cache time-out and the group id the request is filed
// under. Every options class of the request builders derives from this one;
// its UpdateArgs calls BaseOptions::UpdateArgs first and then adds its own
// arguments. Adding a key twice is a programming error (AddArg throws), so no
// subclass may reuse the six keys written here.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/json_value.h"

namespace SVServer::Requests {

class BaseOptions {
public:
    BaseOptions() = default;
    BaseOptions(const BaseOptions&) = default;
    BaseOptions& operator=(const BaseOptions&) = default;
    virtual ~BaseOptions() = default;

    // Adds, in this order: "limit" (always), "sort_by" (when not none),
    // "hits_size" and "order_size" (when not negative), "query_text" and
    // "filter_by" (when not none). With the defaults the arguments are exactly
    // {"limit": 1000, "sort_by": "new"}.
    virtual void UpdateArgs(SVCore::Utils::JsonTable& args) const;

    int32_t limit = 1000;                      // most hits the back end returns
    int32_t hitsSize = -1;                     // hit window size; negative: not sent
    int32_t orderSize = -1;                    // order window size; negative: not sent
    std::optional<std::string> sortBy = "new"; // sort order of the hits
    std::optional<std::string> filterBy;       // filter expression
    std::optional<std::string> queryText;      // search text
    int32_t cacheTimeOut = 0;                  // ms: a younger cached answer is used instead of a call
    std::optional<std::string> requestGroupId; // group id passed with the request

protected:
    // Adds one argument; throws std::logic_error when `key` is already there.
    static void AddArg(SVCore::Utils::JsonTable& args, std::string key, SVCore::Utils::JsonValue value);
};

}  // namespace SVServer::Requests
