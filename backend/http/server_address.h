#pragma once
// Where the back end lives: scheme, host and port, one address for the live
// environment and one for the test environments. Production speaks https to
// port 743 with certificate checks (the platform client always verifies
// them); tests and local runs point the client at another address, e.g. the
// loopback back end on http://127.0.0.1:<port>/.

#include <optional>
#include <string>
#include <string_view>

namespace SVServer {

struct ServerAddress {
    static constexpr const char* DEFAULT_SCHEME = "https";
    static constexpr int DEFAULT_PORT = 743;

    std::string scheme = DEFAULT_SCHEME;  // "https" or "http"
    std::string host;
    int port = DEFAULT_PORT;

    // "<scheme>://<host>:<port>/".
    std::string BaseUri() const;
    // Reads "scheme://host[:port][/]"; none for any other form or scheme.
    static std::optional<ServerAddress> Parse(std::string_view text);

    bool operator==(const ServerAddress&) const = default;
};

// The process-wide address setting.
class ServerAddressSettings {
public:
    static constexpr const char* LIVE_HOST = "api.vantrel.invalid";
    static constexpr const char* TEST_HOST = "test-api.vantrel.invalid";

    static const ServerAddress& Live();
    static const ServerAddress& Test();
    static void SetLive(ServerAddress address);
    static void SetTest(ServerAddress address);
    // Both environments at one address (local runs and tests).
    static void SetAll(const ServerAddress& address);
    // Back to https on port 743 of the configured hosts.
    static void Reset();

private:
    static ServerAddress s_live;
    static ServerAddress s_test;
};

}  // namespace SVServer
