/*
 * Parses and formats server addresses and holds the live and the test address in static settings.
 * Parse accepts a scheme, a host, an optional port and one trailing slash, and returns none for
 * anything else; BaseUri writes the port even when it is the default. The two settings start from
 * built-in hosts, can be replaced singly or together, and return to those hosts when a
 * device-scope reset runs.
 */
#include "backend/http/server_address.h"
#include "platform/reset_hooks.h"

#include <cctype>

namespace SVServer {

std::string ServerAddress::BaseUri() const { return scheme + "://" + host + ":" + std::to_string(port) + "/"; }

std::optional<ServerAddress> ServerAddress::Parse(std::string_view text) {
    ServerAddress address;
    auto sep = text.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    address.scheme = std::string(text.substr(0, sep));
    // The comparison is case-sensitive, so "HTTPS" is refused.
    if (address.scheme != "https" && address.scheme != "http") return std::nullopt;
    std::string_view rest = text.substr(sep + 3);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // One trailing slash is already cut, so any of these characters means a path, query, fragment
    // or user part.
    if (rest.find_first_of("/?#@") != std::string_view::npos) return std::nullopt;
    // Splits at the last colon; an earlier one stays in the host and fails the character check
    // below, which rules out IPv6 literals.
    auto colon = rest.rfind(':');
    std::string_view host = rest;
    if (colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        std::string_view port = rest.substr(colon + 1);
        // At most five digits keep the value to 99999, so the int cannot overflow before the range
        // check.
        if (port.empty() || port.size() > 5) return std::nullopt;
        int value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            // "8080" builds up as 8, 80, 808, 8080.
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return std::nullopt;
        address.port = value;
    } else {
        address.port = address.scheme == "https" ? DEFAULT_PORT : 80;
    }
    // Catches text with nothing after the scheme as well as a port without a host, such as ":443".
    if (host.empty()) return std::nullopt;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return std::nullopt;
    address.host = std::string(host);
    return address;
}

ServerAddress ServerAddressSettings::s_live{ServerAddress::DEFAULT_SCHEME, LIVE_HOST, ServerAddress::DEFAULT_PORT};
ServerAddress ServerAddressSettings::s_test{ServerAddress::DEFAULT_SCHEME, TEST_HOST, ServerAddress::DEFAULT_PORT};

const ServerAddress& ServerAddressSettings::Live() { return s_live; }
const ServerAddress& ServerAddressSettings::Test() { return s_test; }
void ServerAddressSettings::SetLive(ServerAddress address) { s_live = std::move(address); }
void ServerAddressSettings::SetTest(ServerAddress address) { s_test = std::move(address); }

void ServerAddressSettings::SetAll(const ServerAddress& address) {
    s_live = address;
    s_test = address;
}

void ServerAddressSettings::Reset() {
    s_live = ServerAddress{ServerAddress::DEFAULT_SCHEME, LIVE_HOST, ServerAddress::DEFAULT_PORT};
    s_test = ServerAddress{ServerAddress::DEFAULT_SCHEME, TEST_HOST, ServerAddress::DEFAULT_PORT};
}

}  // namespace SVServer

namespace {
// The constant exists for its initialiser, which registers the reset once during static
// initialisation.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &SVServer::ServerAddressSettings::Reset);
}  // namespace
