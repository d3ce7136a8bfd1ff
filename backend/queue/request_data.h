#pragma once
// The signed part of one back-end request: its arguments, the device time it
// was made at, and the address it is sent to (set at every send).

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/json_value.h"

namespace SVServer::Server {

class RequestData {
public:
    // Empty arguments, `time` = the device clock now, no address yet.
    RequestData();

    // {"args": args, "time": time, "uri": uri}.
    SVCore::Utils::JsonTable GenerateHashTable() const;
    // The back-end JSON text of that table: the exact text that is signed.
    std::string GetJson() const;
    // Reads the three members back (saved requests). "args" is kept only when
    // it is a table; none when "time" is not an integer.
    static std::optional<RequestData> FromHashtable(const SVCore::Utils::JsonTable& table);

    SVCore::Utils::JsonTable args;
    int64_t time = 0;  // ms since 1970 UTC
    std::string uri;   // the address without query
};

}  // namespace SVServer::Server
