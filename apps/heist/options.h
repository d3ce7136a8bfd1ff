#pragma once
// The command line of heist. Every option with a value takes it as the next
// argument or after "=" (--seconds 5, --seconds=5); a value may not start with
// "--", so a forgotten value is never taken from the next option. Numbers are
// plain decimals.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "backend/http/server_address.h"

namespace Heist {

struct Options {
    static constexpr double DEFAULT_SECONDS = 3.0;
    static constexpr double MAX_SECONDS = 86400.0;

    std::optional<std::string> dataDir;
    double seconds = DEFAULT_SECONDS;
    bool offline = false;
    std::optional<SVServer::ServerAddress> server;
    bool help = false;
    // A play script to run on engine time instead of the wall clock (see game/script/play_script.h).
    std::optional<std::string> script;
};

struct ParsedOptions {
    std::optional<Options> options;  // none when the command line is wrong
    std::string error;               // why, in one line, when it is
};

// Reads the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);
void PrintUsage(std::FILE* out);

}  // namespace Heist
