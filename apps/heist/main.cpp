// heist: starts the engine on the packaged boot scene, plays the menu music,
// runs frames for a few seconds of wall-clock time, then pauses, resumes and
// quits the application and prints a short report of what ran: the modules
// in start-up order and the steps of each pause, resume and quit fan-out.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/server_address.h"
#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/bootstrap.h"
#include "core/facade/kestrun.h"
#include "core/stats/use_stats_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "platform/data_root.h"
#include "platform/reachability.h"
#include "platform/key_value_store.h"
#include "platform/local_notifications.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/service_layer.h"
#include "settings/manager/game_settings_manager.h"

namespace {

constexpr const char* BOOT_SCENE = "Boot";
constexpr double DEFAULT_SECONDS = 3.0;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

struct Options {
    std::optional<std::string> dataDir;
    double seconds = DEFAULT_SECONDS;
    bool offline = false;
    std::optional<SVServer::ServerAddress> server;
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: heist [options]\n"
                 "  --data-dir DIR   where save data and caches live (default: $HEIST_DATA_DIR,\n"
                 "                   else the user's data directory)\n"
                 "  --seconds N      how long to run before pausing and quitting (default %.0f)\n"
                 "  --offline        run as if the device had no network\n"
                 "  --server URL     the back end's address (scheme://host[:port])\n"
                 "  --help           this text\n",
                 DEFAULT_SECONDS);
}

// Answers the options, or nullopt after printing why they are wrong.
std::optional<Options> ParseOptions(int argc, char** argv, bool& helpOnly) {
    Options o;
    helpOnly = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "heist: %s needs a value\n", name);
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            helpOnly = true;
            return o;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v || v->empty()) {
                if (v) std::fprintf(stderr, "heist: --data-dir needs a directory\n");
                return std::nullopt;
            }
            o.dataDir = *v;
        } else if (a == "--seconds") {
            auto v = value("--seconds");
            if (!v) return std::nullopt;
            char* end = nullptr;
            double s = std::strtod(v->c_str(), &end);
            if (end == v->c_str() || *end != '\0' || !(s >= 0.0) || s > 86400.0) {
                std::fprintf(stderr, "heist: --seconds wants a number of seconds from 0 to 86400, not '%s'\n",
                             v->c_str());
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--server") {
            auto v = value("--server");
            if (!v) return std::nullopt;
            auto address = SVServer::ServerAddress::Parse(*v);
            if (!address) {
                std::fprintf(stderr, "heist: --server wants an address like https://host:port, not '%s'\n",
                             v->c_str());
                return std::nullopt;
            }
            o.server = *address;
        } else {
            std::fprintf(stderr, "heist: unknown option '%s' (try --help)\n", a.c_str());
            return std::nullopt;
        }
    }
    return o;
}

// The mixer's snapshot and what the music channel plays.
void PrintAudio(const SVAudio::AudioManager* audio) {
    if (!audio) {
        std::printf("audio: none\n");
        return;
    }
    const auto* music = audio->GetAudioSourceForChannel(SVAudio::AudioManager::CHANNEL_MUSIC);
    std::printf("audio: %d channels", audio->ChannelCount());
    if (const auto* audioInterface = Engine::FindObjectOfType<SVAudio::AudioInterface>(true))
        if (const auto mixer = audioInterface->GetAudioMixer(); mixer && mixer->CurrentSnapshot())
            std::printf(", snapshot %s", mixer->CurrentSnapshot()->Name().c_str());
    if (music && music->Clip())
        std::printf(", music %s (%.1f s clip%s) at %.2f s", music->Clip()->Name().c_str(), music->Clip()->Length(),
                    music->Loop() ? ", looping" : "", music->Time());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool helpOnly = false;
    auto options = ParseOptions(argc, argv, helpOnly);
    if (!options) return 2;
    if (helpOnly) {
        PrintUsage(stdout);
        return 0;
    }

    try {
        if (options->dataDir) Platform::DataRoot::SetRoot(*options->dataDir);
        Platform::Reachability::Set(options->offline ? Platform::NetworkReachability::NotReachable
                                                     : Platform::NetworkReachability::ReachableViaWifi);

        if (options->server) SVServer::ServerAddressSettings::SetAll(*options->server);

        SVGameSettings::ServiceLayer::Install();
        auto& runtime = Engine::Runtime::Instance();
        Engine::SceneManager::LoadSceneNow(BOOT_SCENE);
        // The game's first read of the settings (its per-frame readers do the same):
        // the cached copy at once, the back end's answer later.
        SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
        // The menu's music, through the audio module's music channel.
        if (auto* audio = SVCore::Kestrun::Audio())
            if (auto sounds = audio->AudioSoundList()) audio->PlayMusic(sounds->MusicMenu, 0, true, true);

        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        int64_t frames = 0;
        for (;;) {
            const auto now = Clock::now();
            const double elapsed = std::chrono::duration<double>(now - start).count();
            if (elapsed >= options->seconds && frames > 0) break;
            const float dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
            last = now;
            runtime.Tick(frames == 0 ? static_cast<float>(FRAME_SECONDS) : dt);
            ++frames;
            const auto frameEnd = now + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(FRAME_SECONDS));
            std::this_thread::sleep_until(frameEnd);
        }

        // The player leaves the game for a while, comes back, and quits.
        runtime.Pause(true);
        const size_t scheduledWhilePaused = Platform::LocalNotifications::Scheduled().size();
        runtime.Pause(false);
        runtime.Quit();

        std::printf("heist: ran %lld frames over %.2f s (%s)\n", static_cast<long long>(frames),
                    Engine::Time::UnscaledTime(), options->offline ? "offline" : "online");
        std::printf("data directory: %s\n", Platform::DataRoot::Root().c_str());
        std::printf("back end: %s\n", SVServer::ServerAddressSettings::Live().BaseUri().c_str());
        if (auto* boot = SVCore::Bootstrap::Instance()) {
            std::printf("modules started:");
            for (const auto& m : boot->StartedModules()) std::printf(" %s", m.c_str());
            std::printf("\n");
            const auto& started = boot->StartedModules();
            if (std::find(started.begin(), started.end(), "SaveDataManager") != started.end()) {
                const auto* saveData = boot->GetSaveDataManager();
                std::printf("store: %s%s\n", Platform::KeyValueStore::AccessName(saveData->GetStoreAccess()),
                            saveData->HasUnsavedChanges() ? ", changes not saved" : "");
            }
            const auto* serverAccess = SVCore::Kestrun::Server();
            const std::string playerId = serverAccess ? serverAccess->GetPlayerID() : std::string();
            std::printf("player id: %s\n", playerId.empty() ? "none" : playerId.c_str());
            if (const auto* manager = SVGameSettings::GameSettings::GameSettingsAccess::GetManager())
                std::printf("settings from: %s\n", SVGameSettings::GameSettings::GameSettingsManager::SourceName(
                                                        manager->GetSource()));
            else
                std::printf("settings from: none (no settings manager)\n");
            if (auto* stats = boot->GetUseStatsManager())
                std::printf("boots: %d, sessions: %d, plays: %d\n", stats->GetNumberOfBoots(),
                            stats->GetNumberOfSessions(), stats->GetTotalNumberOfPlays());
            PrintAudio(boot->GetAudioManager());
            for (const auto& fanOut : boot->FanOuts()) {
                std::printf("%s:", fanOut.name.c_str());
                for (const auto& step : fanOut.steps) std::printf(" %s", step.c_str());
                std::printf("\n");
            }
            std::printf("notifications: %zu scheduled while paused, %zu left scheduled\n", scheduledWhilePaused,
                        Platform::LocalNotifications::Scheduled().size());
        } else {
            std::printf("modules started: none (no bootstrap in the boot scene)\n");
        }
        // Teardown: the facade lets go of its modules before the engine destroys
        // them (its handles would read as none anyway), then the store closes.
        SVCore::Kestrun::ResetInstance();
        Engine::Runtime::Reset();
        Platform::KeyValueStore::ResetDefault();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "heist: %s\n", e.what());
        return 1;
    }
}
