// Haptics: device support by memory, the saved switch (real store, across a
// restart), pulses and bursts on the frame driver, the tap feedback through
// the event system's selected control, and the facade's forwards.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/facade/kestrun.h"
#include "core/haptics/haptics_android.h"
#include "core/haptics/haptics_manager.h"
#include "core/save_data/buckets/bucket_haptic.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/device/device_info.h"
#include "platform/device/haptic_feedback.h"
#include "tests/core/core_services_fixture.h"

namespace {

using SVCore::Kestrun;
using SVHaptics::Haptics::HapticsManager;
using HapticType = HapticsManager::HapticType;

class HapticsTest : public CoreServicesTesting::CoreServicesTest {
protected:
    // The base set-up runs first. The 4096 MB lie well above the limit, so haptics count as
    // supported unless a test sets less memory, and the save data is started because the on/off
    // switch is stored there.
    void SetUp() override {
        CoreServicesTest::SetUp();
        Platform::DeviceInfo::SetSystemMemoryMegabytes(4096);
        StartSaveData();
    }

    // The start-up's haptics step: the component on its own object, registered.
    HapticsManager* StartHaptics() {
        // The game object owns the component. The returned pointer is valid until that object is
        // destroyed.
        auto* haptics = Engine::GameObject::Create("Haptics")->AddComponent<HapticsManager>();
        haptics->Initialise();
        Kestrun::InitialiseHapticsKestrun(haptics);
        return haptics;
    }

    // Counts the pulses since the last HapticFeedback::Reset(), so tests with several parts reset
    // between them.
    static size_t Pulses() { return Platform::HapticFeedback::Performed().size(); }
};

// Tests both sides of the limit: 1023 is not enough and 1024 is. Without support, Trigger is still
// allowed and simply gives no pulse.
TEST_F(HapticsTest, SupportNeedsMoreThan1023Megabytes) {
    const std::pair<int32_t, bool> cases[] = {{512, false}, {1023, false}, {1024, true}, {8192, true}};
    for (const auto& [megabytes, supported] : cases) {
        Platform::DeviceInfo::SetSystemMemoryMegabytes(megabytes);
        // Each pass builds a new component after the memory has been set and uses the returned
        // pointer, not the facade, so the answers belong to this pass's component.
        HapticsManager* haptics = StartHaptics();
        EXPECT_EQ(haptics->Supported(), supported) << megabytes;
        haptics->Trigger(HapticType::HEAVY);
        EXPECT_EQ(Pulses(), supported ? 1u : 0u) << megabytes;
        Platform::HapticFeedback::Reset();
    }
}

TEST_F(HapticsTest, EveryKindIsTheSameVirtualKeyPulse) {
    HapticsManager* haptics = StartHaptics();
    haptics->Trigger(HapticType::FAIL);
    haptics->Trigger(HapticType::LIGHT);
    haptics->Trigger(HapticType::SELECTION);
    EXPECT_EQ(Platform::HapticFeedback::Performed(),
              (std::vector<int32_t>(3, Platform::HapticFeedback::VIRTUAL_KEY)));
}

// The facade, the component and the saved value must agree on one switch. A change takes effect on
// the next Trigger, without starting the component again.
TEST_F(HapticsTest, SwitchIsSavedAndReadAtEveryPulse) {
    HapticsManager* haptics = StartHaptics();
    EXPECT_TRUE(haptics->Enabled()) << "on when nothing is saved";
    Kestrun::Haptics()->SetEnabled(false);
    EXPECT_FALSE(Kestrun::Haptics()->GetEnabled());
    haptics->Trigger(HapticType::MEDIUM);
    EXPECT_EQ(Pulses(), 0u);
    // The default passed here is true, so false can only be the value that SetEnabled saved.
    EXPECT_FALSE(m_saveData->GetBool(SVCore::SaveData::BucketHaptic::HAPTIC_ENABLED, "", true));

    // Written and read back by a new run over the same store.
    WriteSaveData();
    Restart();
    // The component of the new run replaces the old pointer. It has to find the switch off from
    // the store alone, since nothing in this run has set it yet.
    haptics = StartHaptics();
    EXPECT_FALSE(haptics->Enabled());
    haptics->SetEnabled(true);
    haptics->Trigger(HapticType::MEDIUM);
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(HapticsTest, BurstPausesAfterEachPulseInGameOrRealTime) {
    HapticsManager* haptics = StartHaptics();
    // Game time stopped: a game-time burst gives its first pulse and then waits.
    Engine::Time::SetTimeScale(0.0f);
    Kestrun::Haptics()->TriggerBurst(3, 0.5f);
    EXPECT_EQ(Pulses(), 1u) << "the first pulse comes at once";
    // A burst that counted frames or real time would go on during these 120 steps; one that waits
    // in game time cannot.
    driver.Step(120);
    EXPECT_EQ(Pulses(), 1u);
    Engine::Time::SetTimeScale(1.0f);
    // Each pause is under half a second: all three within 1.5 s of game time.
    driver.RunFor(1.6);
    EXPECT_EQ(Pulses(), 3u);
    // Another second of game time passes to show that the burst ends after the three pulses asked
    // for.
    driver.RunFor(1.0);
    EXPECT_EQ(Pulses(), 3u);

    // A real-time burst runs while game time is stopped.
    Platform::HapticFeedback::Reset();
    Engine::Time::SetTimeScale(0.0f);
    // The last argument selects real time. Four pauses of at most 0.1 s take no more than 0.4 s,
    // so the whole burst fits into the 0.5 s run below.
    haptics->TriggerBurst(4, 0.1f, HapticType::LIGHT, true);
    driver.RunFor(0.5);
    EXPECT_EQ(Pulses(), 4u);
    Engine::Time::SetTimeScale(1.0f);

    // Switched off during a burst: the later pulses do nothing.
    Platform::HapticFeedback::Reset();
    // The default burst gives its first pulse inside this call, before the switch goes off on the
    // next line. That is why one pulse is expected and not none.
    haptics->TriggerBurst();
    haptics->SetEnabled(false);
    driver.RunFor(2.0);
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(HapticsTest, TapOnASelectedControlGivesASelectionPulse) {
    Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    StartHaptics();
    Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    auto* canvas = Engine::GameObject::Create("Canvas")->AddComponent<Engine::Canvas>();
    // Both anchors are at the parent's lower left corner, so the anchored position uses the same
    // numbers as the taps below. Each control is 100 units wide and high, and they lie far enough
    // apart that a tap hits one at most.
    auto makeControl = [&](const char* name, Engine::Vector2 position, bool button) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->GetTransform()->SetParent(canvas->GetTransform(), false);
        auto* rect = go->AddComponent<Engine::RectTransform>();
        rect->SetAnchorMin(Engine::Vector2(0.0f));
        rect->SetAnchorMax(Engine::Vector2(0.0f));
        rect->SetAnchoredPosition(position);
        rect->SetSizeDelta(Engine::Vector2(100.0f));
        go->AddComponent<Engine::Image>();
        // An image alone can lie under the pointer but is not a control that gets selected, so the
        // "Picture" case must give no pulse.
        if (button) go->AddComponent<Engine::Button>();
        return go;
    };
    makeControl("Plain", Engine::Vector2(500.0f, 500.0f), true);
    makeControl("Quiet", Engine::Vector2(100.0f, 100.0f), true)->SetTag(HapticsManager::DONT_TRIGGER_HAPTIC_TAG);
    makeControl("Picture", Engine::Vector2(800.0f, 800.0f), false);

    struct Case {
        const char* what;
        Engine::Vector2 at;
        bool enabled;
        size_t pulses;
    };
    const Case cases[] = {
        {"untagged button", Engine::Vector2(500.0f, 500.0f), true, 1},
        {"tagged button", Engine::Vector2(100.0f, 100.0f), true, 0},
        {"an image, not a control", Engine::Vector2(800.0f, 800.0f), true, 0},
        {"nothing under the pointer", Engine::Vector2(300.0f, 1500.0f), true, 0},
        {"haptics off", Engine::Vector2(500.0f, 500.0f), false, 0},
    };
    for (const Case& c : cases) {
        Kestrun::Haptics()->SetEnabled(c.enabled);
        // Clears the list just before the tap, so the count belongs to this case alone.
        Platform::HapticFeedback::Reset();
        Engine::Input::PointerDown(c.at);
        // A frame runs between press and release, so the event system sees them as two separate
        // changes.
        driver.Step();
        Engine::Input::PointerUp(c.at);
        driver.Step(2);
        EXPECT_EQ(Pulses(), c.pulses) << c.what;
    }
}

TEST_F(HapticsTest, FacadeAnswersFalseOnceTheComponentIsGone) {
    HapticsManager* haptics = StartHaptics();
    EXPECT_TRUE(Kestrun::Haptics()->GetSupported());
    Engine::Destroy(haptics->GetGameObject());
    driver.Step();
    EXPECT_FALSE(Kestrun::Haptics()->GetSupported());
    EXPECT_FALSE(Kestrun::Haptics()->GetEnabled());
    Kestrun::Haptics()->Trigger(HapticType::HEAVY);
    Kestrun::Haptics()->TriggerBurst();
    // With the component gone this call must not reach the save data. Had it stored false, the
    // read at the end would give false and not its default of true.
    Kestrun::Haptics()->SetEnabled(false);
    EXPECT_EQ(Pulses(), 0u);
    EXPECT_TRUE(m_saveData->GetBool(SVCore::SaveData::BucketHaptic::HAPTIC_ENABLED, "", true));
}

}  // namespace
