// The loopback back end as a program of its own, for trying the game against a
// back end by hand:
//   loopback_backend [--port N] [--fixtures DIR]
// --port 0 (the default) takes a free port. The address is printed on the
// first line; the server runs until interrupted (Ctrl-C or SIGTERM).

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tests/support/loopback/loopback_backend.h"

namespace {

void PrintUsage(std::ostream& out) {
    out << "usage: loopback_backend [--port N] [--fixtures DIR]\n"
           "  --port N        port on 127.0.0.1 to listen on; 0 takes a free port (default)\n"
           "  --fixtures DIR  folder of fixture files <path>.json holding the \"resources\" answered\n";
}

bool ParsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string fixtures;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if ((arg == "--port" || arg == "--fixtures") && i + 1 >= argc) {
            std::cerr << "loopback_backend: " << arg << " needs a value\n";
            return 2;
        }
        if (arg == "--port") {
            if (!ParsePort(argv[++i], port)) {
                std::cerr << "loopback_backend: bad port '" << argv[i] << "'\n";
                return 2;
            }
        } else if (arg == "--fixtures") {
            fixtures = argv[++i];
        } else {
            std::cerr << "loopback_backend: unknown option '" << arg << "'\n";
            PrintUsage(std::cerr);
            return 2;
        }
    }

    // Block the stop signals before any thread exists, so that every server
    // thread inherits the mask and only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TestSupport::LoopbackBackend backend(fixtures);
    backend.SetObserver([](const TestSupport::BackendRequest& r) {
        std::printf("%s %s -> %d (code %d)%s\n", r.method.c_str(), r.path.c_str(), r.httpStatus, r.code,
                    r.signature == TestSupport::BackendRequest::Signature::Invalid ? " [signature refused]" : "");
        std::fflush(stdout);
    });
    if (!backend.Start(port)) {
        std::cerr << "loopback_backend: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::printf("listening on %s (port %d)\n", backend.BaseUri().c_str(), backend.Port());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    backend.Stop();
    std::printf("stopped\n");
    return 0;
}
