#pragma once
// PlayerHub: what the burglar and the camera rig ask of the game scene's
// managers, which sit beside them and know them (the game manager holds the
// rig and the stage's treasure, the level manager knows a retry). The
// managers install their answers when they initialise; each answer holds the
// manager through a handle and reads as missing once it is gone. Without an
// answer: no rig, no treasure to face, no retry. Main thread only.

#include <functional>
#include <optional>

#include "engine/math.h"
#include "platform/reset_hooks.h"

class Player;
class PlayerFollower;

class PlayerHub {
public:
    // Where the burglar faces a treasure within its lock-on distance: the root
    // turns the body, the visible treasure pitches the camera.
    struct TreasureLook {
        Engine::Vector3 root{0.0f};
        Engine::Vector3 visual{0.0f};
    };
    using Registrar = std::function<PlayerFollower*(Player*)>;
    using TreasureQuery = std::function<std::optional<TreasureLook>(const Engine::Vector3& playerPos)>;
    using RetryQuery = std::function<bool()>;

    static void SetRegistrar(Registrar registrar) { s_registrar = std::move(registrar); }
    static void SetTreasureQuery(TreasureQuery query) { s_treasure = std::move(query); }
    static void SetRetryQuery(RetryQuery query) { s_retry = std::move(query); }

    // The game manager keeps the burglar and hands it to the rig; answers the rig.
    static PlayerFollower* RegisterPlayerToFollower(Player* player) { return s_registrar ? s_registrar(player) : nullptr; }
    static std::optional<TreasureLook> TreasureToFace(const Engine::Vector3& playerPos) {
        return s_treasure ? s_treasure(playerPos) : std::nullopt;
    }
    // The stage loaded last repeats the one before it (a retry).
    static bool StageIsRetry() { return s_retry && s_retry(); }

    static void Reset() {
        s_registrar = nullptr;
        s_treasure = nullptr;
        s_retry = nullptr;
    }

private:
    static inline Registrar s_registrar;
    static inline TreasureQuery s_treasure;
    static inline RetryQuery s_retry;
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &PlayerHub::Reset);
};
