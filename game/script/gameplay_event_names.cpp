#include "game/script/gameplay_event_names.h"

#include <algorithm>
#include <cstdio>

#include "game/events/gameplay_events.h"

namespace {

using G = GameplayEvents;
using SVCore::Events::EventSubscription;

struct Plain {
    const char* name;
    GameplayEvents::Event<>* event;
};

const std::vector<Plain>& PlainEvents() {
    static const std::vector<Plain> events = {
        {"TreasureTaken", &G::TreasureTaken},
        {"LevelGeneratedEvent", &G::LevelGeneratedEvent},
        {"PlayerEarnedTaser", &G::PlayerEarnedTaser},
        {"LevelCompleteMoveForward", &G::LevelCompleteMoveForward},
        {"HideFTUE", &G::HideFTUE},
        {"DestroyTreasureItemEvent", &G::DestroyTreasureItemEvent},
        {"StartCameraTransitionFinished", &G::StartCameraTransitionFinished},
        {"StartExtraction", &G::StartExtraction},
        {"CollectPressed", &G::CollectPressed},
        {"PlayerBribed", &G::PlayerBribed},
        {"PlayerBribedRefused", &G::PlayerBribedRefused},
        {"PlayerPreBribe", &G::PlayerPreBribe},
        {"PlayerSpotted", &G::PlayerSpotted},
        {"EnemyKilled", &G::EnemyKilled},
        {"EnemyNoLongerSuspicious", &G::EnemyNoLongerSuspicious},
        {"LevelComplete", &G::LevelComplete},
        {"StageComplete", &G::StageComplete},
        {"GameOver", &G::GameOver},
        {"RestartedGame", &G::RestartedGame},
        {"GameStarted", &G::GameStarted},
    };
    return events;
}

constexpr const char* CAUGHT = "PlayerCaughtEvent";
constexpr const char* INPUT = "InputChanged";

}  // namespace

const std::vector<std::string>& GameplayEventNames::All() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Plain& p : PlainEvents()) all.emplace_back(p.name);
        all.emplace_back(CAUGHT);
        all.emplace_back(INPUT);
        return all;
    }();
    return names;
}

bool GameplayEventNames::Known(std::string_view name) {
    const auto& all = All();
    return std::find(all.begin(), all.end(), name) != all.end();
}

bool GameplayEventNames::Chatty(std::string_view name) { return name == INPUT; }

std::vector<EventSubscription> GameplayEventNames::Listen(Observer observer) {
    std::vector<EventSubscription> subscriptions;
    for (const Plain& p : PlainEvents()) {
        std::string name = p.name;
        subscriptions.emplace_back(*p.event, [observer, name] { observer(name, std::string()); });
    }
    subscriptions.emplace_back(G::PlayerCaughtEvent,
                               [observer](const std::string& caughtBy) { observer(CAUGHT, caughtBy); });
    subscriptions.emplace_back(G::InputChanged, [observer](const Engine::Vector3& v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f %.3f", static_cast<double>(v.x), static_cast<double>(v.y));
        observer(INPUT, text);
    });
    return subscriptions;
}
