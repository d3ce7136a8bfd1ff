/*
 * Writes the end-of-run report to standard output, topic by topic, in the fixed order that
 * PrintReport calls the helpers. Values are read live from the managers, through the facades, the
 * engine's object search and static services, so those must still exist at this point. Where a
 * helper finds its source missing, it prints a "none" line and the report goes on with the next
 * topic. PrintBackEnd also changes the request log: it adds the queue's waiting items just before
 * the log is printed.
 */
#include "apps/heist/report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "apps/heist/quit_signals.h"
#include "apps/heist/request_log.h"
#include "analytics/gdpr/gdpr_answers.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "apps/heist/store_report.h"
#include "analytics/records/analytics_manager.h"
#include "analytics/router/analytics_handler.h"
#include "backend/client/server.h"
#include "backend/client/server_access.h"
#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/bootstrap.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_gameplay_submodule.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "game/level/level_manager.h"
#include "game/difficulty/dynamic_difficulty.h"
#include "game/difficulty/earnings_per_stage.h"
#include "platform/storage/data_root.h"
#include "platform/storage/key_value_store.h"
#include "platform/device/local_notifications.h"
#include "settings/facade/stelvo.h"
#include "settings/manager/game_settings_access.h"
#include "settings/manager/game_settings_manager.h"

namespace Heist {

namespace {

using Environment = SVServer::Server::Server::ServerEnviromentID;

// Values outside the three named environments print as UNKNOWN, so an unexpected setting still
// gives a readable line.
const char* EnvironmentName(Environment environment) {
    switch (environment) {
        case Environment::STAGING: return "STAGING";
        case Environment::UAT: return "UAT";
        case Environment::LIVE: return "LIVE";
        default: return "UNKNOWN";
    }
}

// The environment and address the back-end client used, and what it asked there.
void PrintBackEnd(bool offline, RequestLog& requests) {
    // The missing client is tested before the offline flag, so an offline run without a client
    // reports the missing client.
    const SVServer::Server::Server* server = SVServer::ServerAccess::GetServer();
    if (!server) {
        std::printf("back end: none (no back-end client)\n");
    } else if (offline) {
        // No environment or address is given here, since an offline run would only show settings
        // it did not use.
        std::printf("back end: offline\n");
    } else {
        std::printf("back end: %s at %s%s\n", EnvironmentName(server->GetCurrentEnvironment()),
                    server->GetBaseURI().c_str(), server->IsQueuePaused() ? ", request queue paused" : "");
    }
    // Waiting items have to be noted before the log prints, because Print reads only the log's own
    // entries. This happens offline too. Without a client there is no queue to read, but the log
    // still prints what it holds.
    if (server) requests.NoteWaiting(server->GetRequestQueue());
    requests.Print(stdout);
}

// The mixer's snapshot and what the music channel plays.
void PrintAudio(const SVAudio::AudioManager* audio) {
    if (!audio) {
        std::printf("audio: none\n");
        return;
    }
    // May be null, as may its clip; the music part below is then left out.
    const auto* music = audio->GetAudioSourceForChannel(SVAudio::AudioManager::CHANNEL_MUSIC);
    std::printf("audio: %d channels", audio->ChannelCount());
    // The audio line is built in pieces. The snapshot is added only if the interface, its mixer
    // and a current snapshot all exist, and its absence does not stop the music part.
    if (const auto* audioInterface = Engine::FindObjectOfType<SVAudio::AudioInterface>(true))
        if (const auto mixer = audioInterface->GetAudioMixer(); mixer && mixer->CurrentSnapshot())
            std::printf(", snapshot %s", mixer->CurrentSnapshot()->Name().c_str());
    if (music && music->Clip())
        std::printf(", music %s (%.1f s clip%s) at %.2f s", music->Clip()->Name().c_str(), music->Clip()->Length(),
                    music->Loop() ? ", looping" : "", music->Time());
    // Ends the line whichever of the optional parts were printed.
    std::printf("\n");
}

// The named-event router's providers and how many named events it passed
// on; how many schema records the manager passed on.
void PrintAnalytics() {
    auto* access = SVCore::Kestrun::Analytics();
    // Provider names and the event count are read from the concrete handler, hence the cast. No
    // facade, no handler and a handler of another class all give null, and so the same "none"
    // line.
    const auto* router = access ? dynamic_cast<const SVAnalytics::AnalyticsHandler*>(access->GetAnalyticsHandler())
                                : nullptr;
    if (!router) {
        std::printf("analytics: none (no named-event router)\n");
        return;
    }
    std::printf("analytics providers:");
    for (const auto& name : router->ProviderNames()) std::printf(" %s", name.c_str());
    // The leading newline closes the provider line, which the loop left open. The casts match %lld
    // whatever type the counter has on the platform.
    std::printf("\nanalytics named events: %lld\n", static_cast<long long>(router->NamedEventCount()));
    // `access` needs no check here: a non-null router can only have come through it. The records
    // line is left out if the manager is of another class.
    if (const auto* records = dynamic_cast<const SVAnalytics::AnalyticsManager*>(access->GetAnalyticsManager()))
        std::printf("analytics records: %lld (schema providers: %zu)\n", static_cast<long long>(records->RecordCount()),
                    records->ProviderCount());
}

// The consent verdict: the device's region and whether it is inside the
// consent region, whether the pop-up showed in this run, the stored answer and
// the back end's record for the policy version, and whether tracking is allowed.
void PrintConsent() {
    auto* access = SVCore::Kestrun::GDPR();
    // As with analytics, a null facade and a manager of another class both end as "no consent
    // module".
    const auto* consent = access ? dynamic_cast<const SVGDPR::GDPRManager*>(access->GetGDPRManager()) : nullptr;
    if (!consent) {
        std::printf("consent: none (no consent module)\n");
        return;
    }
    const auto& data = consent->GetData();
    // Empty without consent data. The print below therefore tests `data`, not this text, to choose
    // between a version and "none (no consent data)".
    const std::string version = data ? data->version : std::string();
    // "none" stays if there is no policy data or no answer for this version; an answer to another
    // policy version does not count.
    std::string stored = "none";
    if (data)
        if (const auto answer = SVGDPR::GDPRAnswers::Agreed(version)) stored = *answer ? "agree" : "decline";
    std::string record = "none";
    // Policy data is required because records are matched by its version. The loop does not stop
    // at a match, so the last one wins: "agree" followed by "decline" for the same version prints
    // "decline". A match without a status prints "none".
    if (const auto& held = consent->GetRecord(); held && data && held->consents) {
        for (const auto& element : *held->consents)
            if (element && element->consentID == version) record = element->status.value_or("none");
    }
    std::printf("consent: region %s (%s), pop-up shown this run: %s, policy %s: stored answer %s, back-end record %s, "
                "canTrack %s\n",
                consent->GetRegion().empty() ? "none" : consent->GetRegion().c_str(),
                consent->IsEUCountry() ? "inside" : "outside", consent->PopupShown() ? "yes" : "no",
                data ? version.c_str() : "none (no consent data)", stored.c_str(), record.c_str(),
                consent->CanTrack() ? "true" : "false");
}

// Prints everything that hangs on the bootstrap, beginning with the module names in the order the
// bootstrap lists them. Analytics, consent and audio are called from here too, so they are missing
// from the report when there is no bootstrap.
void PrintModules(SVCore::Bootstrap& boot, std::size_t notificationsWhilePaused) {
    std::printf("modules started:");
    for (const auto& m : boot.StartedModules()) std::printf(" %s", m.c_str());
    std::printf("\n");
    const auto& started = boot.StartedModules();
    // The save data manager is asked only if its module started. The match is on the exact name,
    // so renaming the module without changing this text would silently drop the store line.
    if (std::find(started.begin(), started.end(), "SaveDataManager") != started.end()) {
        const auto* saveData = boot.GetSaveDataManager();
        std::printf("store: %s%s\n", Platform::KeyValueStore::AccessName(saveData->GetStoreAccess()),
                    saveData->HasUnsavedChanges() ? ", changes not saved" : "");
    }
    const auto* serverAccess = SVCore::Kestrun::Server();
    // Held in a local string so that the pointer passed to printf stays valid. No server access
    // and an empty id both print "none".
    const std::string playerId = serverAccess ? serverAccess->GetPlayerID() : std::string();
    std::printf("player id: %s\n", playerId.empty() ? "none" : playerId.c_str());
    using SVGameSettings::GameSettings::GameSettingsManager;
    if (const auto* manager = SVGameSettings::GameSettings::GameSettingsAccess::GetManager())
        std::printf("settings from: %s\n", GameSettingsManager::SourceName(manager->GetSource()));
    else
        std::printf("settings from: none (no settings manager)\n");
    if (auto* stats = boot.GetUseStatsManager())
        std::printf("boots: %d, sessions: %d, plays: %d\n", stats->GetNumberOfBoots(), stats->GetNumberOfSessions(),
                    stats->GetTotalNumberOfPlays());
    PrintAnalytics();
    PrintConsent();
    PrintAudio(boot.GetAudioManager());
    // One line for each recorded fan-out: its name, then its steps in the order they are held.
    for (const auto& fanOut : boot.FanOuts()) {
        std::printf("%s:", fanOut.name.c_str());
        for (const auto& step : fanOut.steps) std::printf(" %s", step.c_str());
        std::printf("\n");
    }
    // The two numbers are from different moments: the first was handed in by the caller, the
    // second is read now.
    std::printf("notifications: %zu scheduled while paused, %zu left scheduled\n", notificationsWhilePaused,
                Platform::LocalNotifications::Scheduled().size());
}

// The worlds of the level list with their scenes, and the stage the run loaded.
void PrintStage() {
    LevelManager* levels = Engine::FindObjectOfType<LevelManager>(true);
    if (!levels) {
        std::printf("worlds: none (no level manager)\n");
        return;
    }
    // The position in the list is the world number, counted from 0. Two worlds with scenes A, B
    // and C print as "worlds: 2 (world 0: A B; world 1: C)".
    const auto worlds = levels->WorldSceneNames();
    std::printf("worlds: %zu", worlds.size());
    for (std::size_t w = 0; w < worlds.size(); ++w) {
        std::printf("%sworld %zu:", w == 0 ? " (" : "; ", w);
        for (const std::string& scene : worlds[w]) std::printf(" %s", scene.c_str());
    }
    // The bracket is opened by the first world, so an empty list must not close one; it prints
    // just "worlds: 0".
    std::printf("%s\n", worlds.empty() ? "" : ")");
    // A negative stage means that none was loaded; 0 is a real stage.
    if (levels->LoadedStage() < 0)
        std::printf("stage loaded: none\n");
    else
        std::printf("stage loaded: world %d, stage %d, scene %s\n", levels->LoadedWorld(), levels->LoadedStage(),
                    levels->LoadedSceneName().c_str());
}

// The saved dynamic difficulty level, and what a completed stage would pay now: an ordinary
// stage after the saved completed stages, and the end stage of the saved world.
void PrintDifficultyAndEarnings() {
    std::printf("dynamic difficulty: level %lld\n",
                static_cast<long long>(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel));
    // The key speaks of a level, but the value is used as the world number in both earnings calls.
    // Those differ only in the first argument, which selects the end stage.
    const int32_t world = Stelvo::GetInt(BucketGameplaySubmodule::PROGRESS_MANAGER_LEVEL, 0);
    std::printf("stage earnings: %d (end stage of world %d: %d)\n", EarningsPerStage::GetEarnings(false, world), world,
                EarningsPerStage::GetEarnings(true, world));
}

}  // namespace

// Without a bootstrap only the module section is replaced by a "none" line. The stage, difficulty
// and store lines do not go through it and still print.
void PrintReport(const RunFacts& run, RequestLog& requests) {
    std::printf("heist: ran %lld frames over %.2f s (%s)", static_cast<long long>(run.frames),
                Engine::Time::UnscaledTime(), run.offline ? "offline" : "online");
    // 0 means no signal ended the run, and then nothing is added. After SIGINT the first line ends
    // in ", quit on SIGINT".
    if (run.signal != 0) std::printf(", quit on %s", QuitSignals::Name(run.signal));
    std::printf("\n");
    std::printf("data directory: %s\n", Platform::DataRoot::Root().c_str());
    PrintBackEnd(run.offline, requests);
    if (auto* boot = SVCore::Bootstrap::Instance())
        PrintModules(*boot, run.notificationsWhilePaused);
    else
        std::printf("modules started: none (no bootstrap in the boot scene)\n");
    PrintStage();
    PrintDifficultyAndEarnings();
    PrintStore();
}

}  // namespace Heist
