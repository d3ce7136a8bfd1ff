#pragma once
// GameplayEvents: the class-wide hub through which the parts of a running
// stage tell each other what happened (stage generated and started, treasure
// taken, burglar spotted, caught or bribed, taser earned, ...). It holds no
// other state and decides nothing. Listeners subscribe when created and
// unsubscribe when destroyed (core/events/event_subscription.h does the
// second by itself); a raise runs the handlers as they stood when it began,
// synchronously, on the main thread (see core/events/event.h).

#include <cstdint>
#include <functional>
#include <string>

#include "core/events/event.h"
#include "engine/math.h"
#include "platform/reset_hooks.h"

class GameplayEvents {
public:
    // Handler types. Only the first three are used by an event.
    using BasicDelegate = std::function<void()>;
    using StringDelegate = std::function<void(const std::string&)>;
    using Vector3Delegate = std::function<void(const Engine::Vector3&)>;
    using BoolDelegate = std::function<void(bool)>;
    using FloatDelegate = std::function<void(float)>;
    using IntDelegate = std::function<void(int32_t)>;
    using LongDelegate = std::function<void(int64_t)>;

    template <typename... Args>
    using Event = SVCore::Events::Event<Args...>;

    // In declaration order.
    static inline Event<> TreasureTaken;
    static inline Event<> LevelGeneratedEvent;
    // The catcher's id ("Guard", "CCTV", "Laser", ...).
    static inline Event<const std::string&> PlayerCaughtEvent;
    static inline Event<> PlayerEarnedTaser;
    static inline Event<> LevelCompleteMoveForward;
    static inline Event<> HideFTUE;
    static inline Event<> DestroyTreasureItemEvent;
    static inline Event<> StartCameraTransitionFinished;
    static inline Event<> StartExtraction;
    static inline Event<> CollectPressed;
    // The drag input of the touch controller.
    static inline Event<const Engine::Vector3&> InputChanged;
    static inline Event<> PlayerBribed;
    static inline Event<> PlayerBribedRefused;
    static inline Event<> PlayerPreBribe;
    static inline Event<> PlayerSpotted;
    static inline Event<> EnemyKilled;
    static inline Event<> EnemyNoLongerSuspicious;
    static inline Event<> LevelComplete;
    static inline Event<> StageComplete;
    static inline Event<> GameOver;
    static inline Event<> RestartedGame;
    static inline Event<> GameStarted;

    static void SendTreasureTakenEvent() { TreasureTaken.Raise(); }
    static void SendLevelGeneratedEvent() { LevelGeneratedEvent.Raise(); }
    static void SendPlayerCaughtEvent(const std::string& caughtBy) { PlayerCaughtEvent.Raise(caughtBy); }
    static void SendPlayerEarnedTaser() { PlayerEarnedTaser.Raise(); }
    static void SendLevelCompleteMoveForwardEvent() { LevelCompleteMoveForward.Raise(); }
    static void SendHideFTUE() { HideFTUE.Raise(); }
    static void SendDestroyTreasureItemEvent() { DestroyTreasureItemEvent.Raise(); }
    static void SendStartCameraTransitionFinished() { StartCameraTransitionFinished.Raise(); }
    static void SendStartExtraction() { StartExtraction.Raise(); }
    static void SendCollectPressed() { CollectPressed.Raise(); }
    static void SendInputChanged(const Engine::Vector3& vec) { InputChanged.Raise(vec); }
    static void SendPlayerBribed() { PlayerBribed.Raise(); }
    static void SendPlayerBribedRefused() { PlayerBribedRefused.Raise(); }
    static void SendPlayerPreBribe() { PlayerPreBribe.Raise(); }
    static void SendPlayerSpotted() { PlayerSpotted.Raise(); }
    static void SendEnemyKilled() { EnemyKilled.Raise(); }
    static void SendEnemyNoLongerSuspicious() { EnemyNoLongerSuspicious.Raise(); }
    static void SendLevelCompleteEvent() { LevelComplete.Raise(); }
    static void SendStageCompleteEvent() { StageComplete.Raise(); }
    static void SendGameOverEvent() { GameOver.Raise(); }
    static void SendRestartGameEvent() { RestartedGame.Raise(); }
    static void SendGameStartedEvent() { GameStarted.Raise(); }

    // Drops every handler of every event (a new run; test fixtures).
    static void Reset() {
        for (Event<>* e : {&TreasureTaken, &LevelGeneratedEvent, &PlayerEarnedTaser, &LevelCompleteMoveForward,
                           &HideFTUE, &DestroyTreasureItemEvent, &StartCameraTransitionFinished, &StartExtraction,
                           &CollectPressed, &PlayerBribed, &PlayerBribedRefused, &PlayerPreBribe, &PlayerSpotted,
                           &EnemyKilled, &EnemyNoLongerSuspicious, &LevelComplete, &StageComplete, &GameOver,
                           &RestartedGame, &GameStarted})
            e->Reset();
        PlayerCaughtEvent.Reset();
        InputChanged.Reset();
    }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &GameplayEvents::Reset);
};
