// heist: starts the engine on the packaged boot scene, plays the menu music,
// runs frames for a few seconds of wall-clock time (or until SIGINT or
// SIGTERM), then pauses, resumes and quits the application and prints a short
// report of what ran (see report.h). The data directory is locked for the run.

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/heist/data_dir_lock.h"
#include "apps/heist/options.h"
#include "apps/heist/quit_signals.h"
#include "apps/heist/report.h"
#include "apps/heist/request_log.h"
#include "apps/heist/script_run.h"
#include "analytics/analytics_layer.h"
#include "backend/http/server_address.h"
#include "backend/client/server.h"
#include "backend/client/server_access.h"
#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"
#include "engine/application.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "game/game_layer.h"
#include "game/level/level_manager.h"
#include "game/player/player.h"
#include "game/script/script_runner.h"
#include "platform/clock.h"
#include "template/progress/game_progress_manager.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store.h"
#include "platform/device/local_notifications.h"
#include "platform/net/reachability.h"
#include "settings/manager/game_settings_access.h"
#include "settings/service_layer.h"
#include "store/economy/store_layer.h"

namespace {

constexpr const char* BOOT_SCENE = "Boot";

// Boots the service layer through the boot scene and starts the menu music.
// `beforeBoot` runs once the engine exists, before the boot scene loads.
void StartUp(const Heist::Options& options, Heist::RequestLog& requests,
             const std::function<void()>& beforeBoot = {}) {
    Platform::Reachability::Set(options.offline ? Platform::NetworkReachability::NotReachable
                                                : Platform::NetworkReachability::ReachableViaWifi);
    if (options.server) SVServer::ServerAddressSettings::SetAll(*options.server);

    SVGameSettings::ServiceLayer::Install();
    SVAnalytics::AnalyticsLayer::Install();
    SVMarket::StoreLayer::Install();
    GameLayer::Install();
    Engine::Runtime::Instance();
    if (beforeBoot) beforeBoot();
    Engine::SceneManager::LoadSceneNow(BOOT_SCENE);
    // Before the queue's first check, half a second after start-up.
    if (auto* server = SVServer::ServerAccess::GetServer()) server->SetObserver(&requests);
    // The game's first read of the settings (its per-frame readers do the same):
    // the cached copy at once, the back end's answer later.
    SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    // The menu's music, through the audio module's music channel.
    if (auto* audio = SVCore::Kestrun::Audio())
        if (auto sounds = audio->AudioSoundList()) audio->PlayMusic(sounds->MusicMenu, 0, true, true);
}

// Frames on the wall clock until the time is up or a quit signal came; answers the frame count.
int64_t RunFrames(double seconds) {
    using Clock = std::chrono::steady_clock;
    auto& runtime = Engine::Runtime::Instance();
    const auto start = Clock::now();
    auto last = start;
    int64_t frames = 0;
    std::printf("heist: running for %.2f s (SIGINT or SIGTERM quits at once)\n", seconds);
    std::fflush(stdout);
    while (Heist::QuitSignals::Received() == 0) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (elapsed >= seconds && frames > 0) break;
        const float dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
        last = now;
        // Paced by the application's target frame rate, read each frame (the
        // game sets it once its scene is up).
        const double interval = Engine::Application::FrameInterval();
        runtime.Tick(frames == 0 ? static_cast<float>(interval) : dt);
        ++frames;
        std::this_thread::sleep_until(
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval)));
    }
    return frames;
}

// The scripted run: frames of engine time, the trace, then the quit fan-out and the end lines.
int RunScript(const Heist::Options& options, Heist::RequestLog& requests, const PlayScript& script) {
    Heist::ScriptClock clock;
    StartUp(options, requests, [&clock, &script] {
        clock.Install();
        if (script.seed) Engine::Random::InitState(*script.seed);
    });
    auto& runtime = Engine::Runtime::Instance();
    ScriptRunner runner(script, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    const ScriptRunner::Result result = runner.Run([&clock, &runtime] {
        clock.Advance();
        runtime.Tick(static_cast<float>(Heist::ScriptClock::FRAME_SECONDS));
    });
    float distance = 0.0f;
    bool hasBurglar = false;
    if (LevelManager* levels = LevelManager::Instance())
        if (Player* player = levels->ActivePlayer()) {
            distance = player->GetDistanceTravelled();
            hasBurglar = true;
        }
    runtime.Quit();
    std::printf("script ended after %lld frames (%.2f s of engine time)\n", static_cast<long long>(result.frames),
                clock.Seconds());
    std::printf("saved progress: world %d, stage %d\n", SVGameplay::GameProgressManager::CurrentLevel(),
                SVGameplay::GameProgressManager::CurrentStage());
    if (hasBurglar)
        std::printf("burglar's distance from the stage start: %.2f\n", static_cast<double>(distance));
    else
        std::printf("burglar's distance from the stage start: no burglar\n");
    std::fflush(stdout);
    SVCore::Kestrun::ResetInstance();
    Engine::Runtime::Reset();
    Platform::KeyValueStore::ResetDefault();
    Platform::Clock::SetNowSource({});
    if (result.failed) {
        std::fprintf(stderr, "heist: script %s:%d: %s\n", options.script->c_str(), result.error.lineNumber,
                     result.error.reason.c_str());
        return 1;
    }
    return 0;
}

int Run(const Heist::Options& options, Heist::RequestLog& requests) {
    StartUp(options, requests);
    Heist::RunFacts run;
    run.offline = options.offline;
    run.frames = RunFrames(options.seconds);
    run.signal = Heist::QuitSignals::Received();

    // The player leaves the game for a while, comes back, and quits.
    auto& runtime = Engine::Runtime::Instance();
    runtime.Pause(true);
    run.notificationsWhilePaused = Platform::LocalNotifications::Scheduled().size();
    runtime.Pause(false);
    runtime.Quit();
    Heist::PrintReport(run, requests);
    std::fflush(stdout);

    // Teardown: the facade lets go of its modules before the engine destroys
    // them (its handles would read as none anyway), then the store closes.
    SVCore::Kestrun::ResetInstance();
    Engine::Runtime::Reset();
    Platform::KeyValueStore::ResetDefault();
    return run.signal != 0 ? Heist::QuitSignals::ExitStatus(run.signal) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Heist::ParsedOptions parsed = Heist::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "heist: %s\n", parsed.error.c_str());
        return 2;
    }
    const Heist::Options& options = *parsed.options;
    if (options.help) {
        Heist::PrintUsage(stdout);
        return 0;
    }
    // A script is read whole before anything starts: a refused one saves nothing.
    std::optional<PlayScript> script;
    if (options.script) {
        Heist::LoadedScript loaded = Heist::LoadScript(*options.script);
        if (!loaded.script) {
            std::fprintf(stderr, "heist: %s\n", loaded.error.c_str());
            return 2;
        }
        script = std::move(loaded.script);
    }

    if (options.dataDir) Platform::DataRoot::SetRoot(*options.dataDir);
    const std::string root = Platform::DataRoot::Root();
    Heist::DataDirLock lock;
    switch (lock.Acquire(root, Platform::FileSystem::Join(root, Platform::DataRoot::PERSISTENT_DIR))) {
        case Heist::DataDirLock::Outcome::Locked: break;
        case Heist::DataDirLock::Outcome::Unusable:
            std::fprintf(stderr, "heist: cannot use the data directory %s: %s\n", root.c_str(), lock.Error().c_str());
            return 1;
        case Heist::DataDirLock::Outcome::InUse:
            if (lock.HolderPid() > 0)
                std::fprintf(stderr, "heist: the data directory %s is in use by another heist (pid %ld)\n",
                             root.c_str(), lock.HolderPid());
            else
                std::fprintf(stderr, "heist: the data directory %s is in use by another heist\n", root.c_str());
            return 2;
    }
    Heist::QuitSignals::Install();

    // Declared before the run: the back-end client it observes goes first.
    Heist::RequestLog requests;
    try {
        if (script) return RunScript(options, requests, *script);
        return Run(options, requests);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "heist: %s\n", e.what());
        return 1;
    }
}
