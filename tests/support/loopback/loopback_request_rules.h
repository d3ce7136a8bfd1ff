#pragma once
// What the loopback back end demands of every request, as a real back end
// would: the identifying payload members with the right ids, the signed
// "request_data" {"args", "time", "uri"} whose "uri" names this very address
// in full, whose "args" hold the common arguments of every request service
// ("limit", and "sort_by" and the others with their types when present),
// the JSON content type of a body, the player id in the address of
// a body request, and for player creation the members it must carry
// ("locale", "vendor_id") and those it must not ("auth_player_id",
// "request_data_hash", arguments), for the social-network authentication the
// account's members, and for an acquisition update a record of texts. Each
// broken rule is one plain sentence.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct BackendRequest;

class LoopbackRequestRules {
public:
    static constexpr const char* GAME_ID = "vantrel";
    static constexpr const char* EDITION_ID = "android";

    struct Context {
        std::string baseUri;  // "http://127.0.0.1:<port>/"
        // The application version a request must name; none takes any non-empty text.
        std::optional<std::string> editionVersion;
        // The receiver's real clock (ms since 1970); "time" may not lie further ahead than `maxAheadMillis`.
        int64_t nowMillis = 0;
        int64_t maxAheadMillis = 24LL * 3600 * 1000;
    };

    // True for POST to the "users" collection (the one unsigned request).
    static bool IsPlayerCreation(const BackendRequest& request);
    // True for POST users/facebook-authenticate.
    static bool IsSocialAuthentication(const BackendRequest& request);
    // Every rule the request breaks (the signature is checked apart, by the back end).
    static std::vector<std::string> Check(const BackendRequest& request, const Context& context);
};

}  // namespace TestSupport
