#pragma once
// The packaged boot scene with the game and its screens installed, offline,
// on a real store (see tests/game/game_fixture.h): the real screens stand
// behind the game's face, the stand-in only follows for its Collect button.
// Rating, consent and the store answer through recording doubles, so a test
// reads what the screens asked of them.

#include <string>
#include <string_view>
#include <vector>

#include "core/events/event_subscription.h"
#include "core/ui/screens/screen_manager.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "game/events/gameplay_events.h"
#include "game_ui/screens/game_screen.h"
#include "game_ui/game_ui_layer.h"
#include "game_ui/screens/game_screen_manager.h"
#include "game_ui/screens/start_screen.h"
#include "tests/game/game_fixture.h"
#include "tests/support/recording_doubles.h"

namespace GameUITestSupport {

class GameUITest : public GameTestSupport::GameTest {
protected:
    void BootWithScreens(bool waitForStage = true) {
        GameUILayer::Install();
        SVCore::Kestrun::InitialiseRatingKestrun(&m_ratings);
        SVCore::Kestrun::InitialiseGDPRKestrun(&m_gdpr);
        SVCore::Kestrun::InitialiseMarketKestrun(&m_market);
        m_subscriptions.emplace_back(GameplayEvents::LevelGeneratedEvent, [this] { ++m_generated; });
        m_subscriptions.emplace_back(GameplayEvents::GameStarted, [this] { ++m_started; });
        BootGame(false);
        // A generous frame budget: frames are cheap, and a loaded machine may be slow to answer.
        if (waitForStage) {
            ASSERT_TRUE(driver.RunUntil([] { return Levels() && Levels()->ActiveChunk(); }, 600));
        }
    }

    static SVUserInterface::Screen* Current() {
        return SVUserInterface::ScreenManager::Instance()->GetCurrentScreen();
    }
    template <class T>
    static T* Current() {
        return dynamic_cast<T*>(Current());
    }
    static int StackCount() { return SVUserInterface::ScreenManager::Instance()->GetScreenStackCount(); }
    // The active button whose object has that name, as a script presses it.
    static Engine::Button* ButtonNamed(std::string_view name) {
        Engine::GameObject* object = Engine::GameObject::Find(name);
        return object ? object->GetComponent<Engine::Button>() : nullptr;
    }
    static bool Press(std::string_view name) {
        Engine::Button* button = ButtonNamed(name);
        return button && button->Press();
    }
    static Engine::GameObject* Child(Engine::Component* of, std::string_view path) {
        Engine::Transform* found = of ? of->GetTransform()->Find(path) : nullptr;
        return found ? found->GetGameObject() : nullptr;
    }
    // The start screen's tap, then the game screen as the camera rig puts it up.
    void StartPlaying() {
        ASSERT_TRUE(driver.RunUntil([] { return Current<StartScreen>() != nullptr; }, 10));
        driver.Step();
        ASSERT_TRUE(Press("TapToStart"));
        // The camera rig's fly-in brings up the game screen when it ends.
        ASSERT_TRUE(driver.RunUntil([] { return GameScreen::IsActive(); }, 600));
        driver.Step();
    }

    TestSupport::RecordingRatings m_ratings;
    TestSupport::RecordingGDPR m_gdpr;
    TestSupport::RecordingMarket m_market;
    int m_generated = 0;
    int m_started = 0;
    std::vector<SVCore::Events::EventSubscription> m_subscriptions;
};

}  // namespace GameUITestSupport
