// The debug provider writes each call as a line of its overlay text, keeps
// the latest lines only, goes on without an overlay, and is not one of the
// providers the router registers itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analytics/providers/analytic_debug_provider.h"
#include "analytics/router/analytics_handler.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

using SVAnalytics::AnalyticDebugProvider;
using SVAnalytics::AnalyticsHandler;
using SVCore::Utils::JsonValue;

// Adds nothing to the shared fixture. The suite gets a name of its own, while set-up and tear-down
// stay those of AnalyticsServiceTest.
class DebugProviderTest : public AnalyticsTest::AnalyticsServiceTest {};

TEST_F(DebugProviderTest, CallsBecomeOverlayLinesWhenRegistered) {
    AnalyticsHandler router;
    router.Initialize(std::nullopt);
    // Read before RegisterProvider is called below, so the list holds what Initialize alone put
    // in.
    for (const auto& name : router.ProviderNames()) EXPECT_NE(name, AnalyticDebugProvider::PROVIDER_NAME);

    Engine::Text* overlay = Engine::GameObject::Create("Overlay")->AddComponent<Engine::Text>();
    // The router takes ownership of the provider, so from here the test follows its output through
    // the overlay's text.
    router.RegisterProvider(std::make_unique<AnalyticDebugProvider>(overlay));
    router.SendEvent("e", "a", JsonValue(int32_t{1}));
    // Both enums are printed as numbers: LEVEL_PROGRESS as 0 and FAIL as 2. The score -1 is
    // written as it stands, not left out.
    router.SendProgressionEvent(3, 2, AnalyticsHandler::ProgressPhase::LEVEL_PROGRESS,
                                AnalyticsHandler::ProgressState::FAIL, -1);
    router.SendProductPurchased(1.5, "USD", "gems", "T-1", "receipt-secret");
    const std::string text = overlay->GetText();
    EXPECT_NE(text.find("Event e {\"a\":1}\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Progression level 3 stage 2 phase 0 state 2 score -1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ProductPurchased gems"), std::string::npos) << text;
    EXPECT_EQ(text.find("receipt-secret"), std::string::npos) << "receipts stay off the screen";
}

TEST_F(DebugProviderTest, KeepsTheLatestLinesAndGoesOnWithoutItsOverlay) {
    Engine::Text* overlay = Engine::GameObject::Create("Overlay")->AddComponent<Engine::Text>();
    AnalyticDebugProvider provider(overlay);
    // Five calls more than fit: e0 to e4 drop out of the front and e5 becomes the oldest line
    // kept.
    for (std::size_t i = 0; i < AnalyticDebugProvider::MAX_LINES + 5; ++i) provider.LogEvent("e" + std::to_string(i), nullptr);
    ASSERT_EQ(provider.Lines().size(), AnalyticDebugProvider::MAX_LINES);
    EXPECT_EQ(provider.Lines().front(), "Event e5");
    // rfind from position 0 can match at the very start only, so this shows that the dropped lines
    // have left the displayed text too.
    EXPECT_EQ(overlay->GetText().rfind("Event e5\n", 0), 0u);

    // The provider outlives the overlay it was built with. The call after this must still add its
    // line to Lines(), though there is no text left to write to.
    Engine::DestroyImmediate(overlay->GetGameObject());
    provider.FlushSession();
    EXPECT_EQ(provider.Lines().back(), "FlushSession");
}

}  // namespace
