// The fade-to-black pop-up: its two animation events run their callbacks at
// the black point and at the end, the end destroys it without a closed
// callback, and the back button leaves it open.

#include <gtest/gtest.h>

#include "core/events/core_events.h"
#include "core/ui/popups/pop_up_base.h"
#include "game_ui/popups/pop_up_fade_to_black.h"
#include "tests/game_ui/game_ui_fixture.h"

namespace {

using SVUserInterface::PopUpBase;

class PopUpFadeToBlackTest : public GameUITestSupport::GameUITest {};

TEST_F(PopUpFadeToBlackTest, FadedAtTheBlackPointFinishedAtTheEndThenGone) {
    BootWithScreens();
    int closed = 0, faded = 0, finished = 0;
    Engine::Ref<PopUpFadeToBlack> popup =
        PopUpBase::ShowPopup<PopUpFadeToBlack>(PopUpFadeToBlack::RESOURCE_PATH, [&] { ++closed; });
    ASSERT_NE(popup.Get(), nullptr);
    popup->Config([&] { ++faded; }, [&] { ++finished; });

    // The back button does not skip the reload it covers.
    SVCore::Events::CoreEvents::SendSystemBackPressedEvent();
    driver.RunFor(0.4);
    ASSERT_NE(popup.Get(), nullptr);
    EXPECT_FALSE(popup->IsClosing());
    EXPECT_EQ(faded, 0);

    driver.RunFor(0.2);
    EXPECT_EQ(faded, 1);
    EXPECT_EQ(finished, 0);
    driver.RunFor(0.5);
    EXPECT_EQ(faded, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(popup.Get(), nullptr);
    EXPECT_EQ(closed, 0) << "destroyed directly: no closed callback";
    EXPECT_FALSE(PopUpBase::IsTherePopupActive());
}

TEST_F(PopUpFadeToBlackTest, WithoutCallbacksItStillEnds) {
    BootWithScreens();
    Engine::Ref<PopUpFadeToBlack> popup = PopUpBase::ShowPopup<PopUpFadeToBlack>(PopUpFadeToBlack::RESOURCE_PATH);
    ASSERT_NE(popup.Get(), nullptr);
    driver.RunFor(1.2);
    EXPECT_EQ(popup.Get(), nullptr);
    EXPECT_FALSE(PopUpBase::IsTherePopupActive());
}

}  // namespace
