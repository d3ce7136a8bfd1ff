// bake_cache <source.json> <output>: bakes the packaged back-end cache from
// its JSON source with the game's record types. The output is rewritten only
// when its content changes, so the build step leaves an unchanged file alone.

#include <iostream>
#include <string>

#include "backend/cache/cache_baker.h"
#include "backend/client/game_server_interface.h"
#include "backend/services/service_records.h"
#include "platform/storage/file_system.h"
#include "settings/document/game_settings.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bake_cache <source.json> <output>\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    auto text = Platform::FileSystem::ReadTextFile(source);
    if (!text) {
        std::cerr << "bake_cache: cannot read " << source << "\n";
        return 1;
    }
    // The record types the game registers at start, in the same order: the
    // game's own, the settings document, then the request services' records.
    GameServerInterface().RegisterServerObjects();
    SVGameSettings::GameSettings::GameSettings::RegisterType();
    SVServer::Requests::ServiceRecords::RegisterTypes();
    std::string error;
    auto baked = SVServer::Server::CacheBaker::Bake(*text, error);
    if (!baked) {
        std::cerr << "bake_cache: " << source << ": " << error << "\n";
        return 1;
    }
    if (Platform::FileSystem::ReadFile(output) == *baked) return 0;
    if (!Platform::FileSystem::WriteFileAtomic(output, *baked)) {
        std::cerr << "bake_cache: cannot write " << output << "\n";
        return 1;
    }
    std::cout << "bake_cache: wrote " << output << " (" << baked->size() << " bytes)\n";
    return 0;
}
