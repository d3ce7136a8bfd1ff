#pragma once
// The packaged game booted on the frame driver up to a stage in play: the
// start screen's Play pressed, the camera's fly-in over and the game screen
// up, with the burglar of Level_01 on its spawn point. Drags go in through
// the engine's pointer as a front end feeds them.

#include <vector>

#include "core/events/event_subscription.h"
#include "engine/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "game/events/gameplay_events.h"
#include "game/managers/game_manager.h"
#include "game/player/player.h"
#include "game/player/player_combat_handler.h"
#include "game/player/player_controller.h"
#include "game/player/player_follower.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/player_settings.h"
#include "tests/game/game_fixture.h"

namespace GameTestSupport {

class BurglarTest : public GameTest {
protected:
    // Boots; with sensitivity > 0 both drag sensitivities are set to it before the burglar starts.
    void BootToStartScreen(float sensitivity = 0.0f) {
        BootGame(false);
        if (sensitivity > 0.0f) {
            auto settings = Stelvo::GetGameSettings();
            ASSERT_TRUE(settings && settings->playerSettings);
            settings->playerSettings->forwardMovementSensitivity = sensitivity;
            settings->playerSettings->strafeMovementSensitivity = sensitivity;
        }
        ASSERT_TRUE(driver.RunUntil([] { return Levels() && Levels()->ActiveChunk() && Burglar(); }, 20));
        driver.Step();
    }
    void StartPlay(float sensitivity = 0.0f) {
        BootToStartScreen(sensitivity);
        ASSERT_TRUE(Screens()->PlayButton()->Press());
        ASSERT_TRUE(driver.RunUntil([] { return Screens()->IsGameScreenActive(); }, 200)) << "no fly-in";
        driver.Step();
    }
    static Player* Burglar() { return Levels() ? Levels()->ActivePlayer() : nullptr; }
    static Engine::Rigidbody* Body() { return Burglar()->PlayerBody(); }
    static PlayerCombatHandler* Combat() { return Burglar()->CombatHandler(); }
    static PlayerFollower* Rig() { return GameManager::Instance()->GetPlayerFollower(); }
    static Engine::Vector3 Horizontal(const Engine::Vector3& v) { return Engine::Vector3(v.x, 0.0f, v.z); }

    // A drag of (dx, dy) pixels from the middle of the screen, held `frames` frames.
    void Drag(float dx, float dy, int frames) {
        const Engine::Vector2 from(540.0f, 700.0f);
        Engine::Input::PointerDown(from);
        driver.Step();
        Engine::Input::PointerMove(from + Engine::Vector2(dx, dy));
        driver.Step(frames);
    }
    void Lift() {
        Engine::Input::PointerUp(Engine::Vector2(540.0f, 700.0f));
        driver.Step();
    }
    void RecordInput() {
        m_input = SVCore::Events::EventSubscription(GameplayEvents::InputChanged,
                                                    [this](const Engine::Vector3& v) { m_inputs.push_back(v); });
    }

    std::vector<Engine::Vector3> m_inputs;
    SVCore::Events::EventSubscription m_input;
};

}  // namespace GameTestSupport
