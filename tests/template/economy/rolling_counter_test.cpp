// The coin and resource counters rolling toward their targets on the frame
// driver: the step sequence, a new target mid-roll, the texts written, and
// haptic ticks while rolling.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "platform/device/device_info.h"
#include "platform/device/haptic_feedback.h"
#include "template/economy/coin_widget.h"
#include "template/economy/resources_manager.h"
#include "template/economy/resources_widget.h"
#include "template/economy/simple_bank.h"
#include "tests/template/template_service_test.h"

namespace {

// Puts one counter widget on a text element, changes the bank or resource balance behind it, and
// steps the frame driver to watch the shown value move. MakeWidget builds the widget and leaves
// its text in m_text, and RollToTarget collects the shown values frame by frame. The balance
// changes pass through SimpleBank and ResourcesManager, so the tests cover the path from a stored
// balance to the written text.
class RollingCounterTest : public TemplateTest::TemplateServiceTest {
protected:
    // A widget on an inactive object, set up, then activated (as a scene does).
    template <class W>
    W* MakeWidget(const std::function<void(W&)>& setUp) {
        // The object stays inactive until setUp has run, so activation finds the text element, the
        // delay and the test's own settings already in place.
        Engine::GameObject* go = Engine::GameObject::Create("Counter");
        go->SetActive(false);
        m_text = go->AddComponent<Engine::Text>();
        W* widget = go->AddComponent<W>();
        widget->SetTextElement(m_text);
        // With no delay the roll moves on the first frame after a change, which the exact value
        // lists below depend on.
        widget->SetValueDelay(0.0f);
        setUp(*widget);
        go->SetActive(true);
        return widget;
    }
    // The shown values, one per frame, until the target is reached.
    std::vector<int64_t> RollToTarget(const RollingCounterWidget& widget) {
        std::vector<int64_t> shown;
        // The limit of 200 frames ends the loop if a counter never arrives. A counter already at
        // its target gives an empty list, so callers that use back() must change the value first.
        for (int i = 0; i < 200 && widget.FollowValue() != widget.Value(); ++i) {
            driver.Step();
            shown.push_back(widget.FollowValue());
        }
        return shown;
    }
    Engine::Text* m_text = nullptr;
};

TEST_F(RollingCounterTest, AGapOfAHundredClosesAQuarterPerStepAndArrivesExactly) {
    CoinWidget* coins = MakeWidget<CoinWidget>([](CoinWidget& w) { w.SetCurrency("$", " coins"); });
    driver.Step();  // starts
    EXPECT_EQ(m_text->GetText(), "$0 coins");
    SimpleBank::Instance()->AddMoney(100, "none");
    const std::vector<int64_t> shown = RollToTarget(*coins);
    std::vector<int64_t> steps;
    int64_t previous = 0;
    for (int64_t v : shown) {
        steps.push_back(v - previous);
        previous = v;
    }
    ASSERT_GE(steps.size(), 6u);
    // Each step is a quarter of the remaining gap, rounded down: 100 gives 25, 75 gives 18, 57
    // gives 14, 43 gives 10, 33 gives 8 and 25 gives 6.
    EXPECT_EQ(std::vector<int64_t>(steps.begin(), steps.begin() + 6), (std::vector<int64_t>{25, 18, 14, 10, 8, 6}));
    EXPECT_EQ(shown.back(), 100);
    EXPECT_EQ(m_text->GetText(), "$100 coins");

    // A gap of 3 rolls by 1 per step.
    SimpleBank::Instance()->AddMoney(3, "none");
    // A quarter of 3 rounds down to 0, so a minimum step of 1 is what lets the roll finish.
    EXPECT_EQ(RollToTarget(*coins), (std::vector<int64_t>{101, 102, 103}));
}

TEST_F(RollingCounterTest, ANewTargetMidRollJumpsToThePreviousTargetFirst) {
    CoinWidget* coins = MakeWidget<CoinWidget>([](CoinWidget&) {});
    driver.Step();
    SimpleBank::Instance()->AddMoney(100, "none");
    // Two frames show 25 and then 43, so the roll is still under way when the second amount
    // arrives.
    driver.Step(2);
    ASSERT_LT(coins->FollowValue(), 100);
    SimpleBank::Instance()->AddMoney(100, "none");
    // No frame runs between the second AddMoney and this check, so the jump to 100 happens inside
    // the change itself. The next roll then covers 100 to 200.
    EXPECT_EQ(coins->FollowValue(), 100);
    EXPECT_EQ(coins->Value(), 200);
    EXPECT_EQ(RollToTarget(*coins).back(), 200);
    // Without animation the shown value jumps.
    coins->SetValue(5, false);
    EXPECT_EQ(coins->FollowValue(), 5);
}

TEST_F(RollingCounterTest, TheLocalisedCoinTextUsesTheMoneyFormat) {
    Platform::DeviceInfo::SetLanguage("de");
    Platform::DeviceInfo::SetRegion("DE");
    // The balance is set before the widget exists, and one frame is enough to show it whole: a
    // starting value is not rolled up from 0.
    SimpleBank::Instance()->AddMoney(1234567, "none");
    MakeWidget<CoinWidget>([](CoinWidget& w) { w.SetLocalised(true); });
    driver.Step();
    EXPECT_EQ(m_text->GetText(), "1.234.567");
}

TEST_F(RollingCounterTest, TheResourceCounterFollowsOnlyItsOwnResource) {
    ResourcesManager* resources = ResourcesManager::Instance();
    resources->RegisterResource("gems");
    resources->RegisterResource("keys");
    resources->Add("gems", 12345);
    ResourcesWidget* gems = MakeWidget<ResourcesWidget>([](ResourcesWidget& w) {
        w.SetResource("gems");
        w.SetTexts("[", "]");
    });
    // No frame has been stepped yet, so activation alone writes the current amount, with its
    // thousands grouped.
    EXPECT_EQ(m_text->GetText(), "[12,345]");
    resources->Add("keys", 9);
    // Adding keys must leave the target of the gems widget where it was, although both resources
    // live in the same manager.
    EXPECT_EQ(gems->Value(), 12345);
    resources->Add("gems", 1000);
    EXPECT_EQ(RollToTarget(*gems).back(), 13345);
    EXPECT_EQ(m_text->GetText(), "[13,345]");
}

TEST_F(RollingCounterTest, HapticTicksWhileRolling) {
    CoinWidget* coins = MakeWidget<CoinWidget>([](CoinWidget& w) {
        w.SetHaptics(true, 0.05f, RollingCounterWidget::HapticType::LIGHT);
        w.SetValueInterpSpeed(100);
    });
    driver.Step();
    // The count is taken after the first frame, so only ticks from the roll to 1000 can raise it.
    // The test asks for more ticks, not for an exact number.
    const std::size_t before = Platform::HapticFeedback::Performed().size();
    SimpleBank::Instance()->AddMoney(1000, "none");
    RollToTarget(*coins);
    EXPECT_GT(Platform::HapticFeedback::Performed().size(), before);
}

}  // namespace
