// The web images' disk-cache time-out read from the settings manager's current document.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/utils/web_image.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "settings/manager/settings_sources.h"
#include "settings/sections/services/web_image_settings.h"
#include "tests/support/service_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVCore::Utils::WebImage;

// Feeds a table of millisecond time-outs through a settings manager and checks the seconds that
// the web images then report. The document held here reaches the manager as its delegate's answer,
// and WebImage sees it once SettingsSources is installed. Whole seconds count when they exceed
// 4320, as 4400999 gives 4400, and smaller or negative values give 4320.
class Packaged : public GameSettingsManager::IDelegate {
public:
    std::shared_ptr<GameSettings> document = std::make_shared<GameSettings>();
    std::shared_ptr<GameSettings> GetGameSettings() override { return document; }
};

class WebImageCacheTimeoutTest : public TestSupport::ServiceTest {};

TEST_F(WebImageCacheTimeoutTest, TheSectionsWholeSecondsCountAboveTheLeastTimeOnly) {
    struct Case {
        const char* name;
        std::optional<int64_t> millis;  // none: no web-image section
        double seconds;
    };
    const Case cases[] = {
        {"no section", std::nullopt, 4320.0},
        {"one day", 86400000, 86400.0},
        {"milliseconds cut to whole seconds", 4400999, 4400.0},
        {"below the least", 1000, 4320.0},
        {"new section", 0, 4320.0},
        {"negative", -5000000, 4320.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packaged packaged;
        // Without a value the document keeps no section at all, which is a different path from a
        // section holding 0.
        if (c.millis) {
            packaged.document->webImageSettings = std::make_shared<WebImageSettings>();
            packaged.document->webImageSettings->imageCacheTimeout = *c.millis;
        }
        auto manager = std::make_unique<GameSettingsManager>();
        // The manager gets a plain pointer, so packaged is declared first and outlives it.
        manager->Initialise(&packaged);
        SettingsSources::Install(manager.get());
        EXPECT_EQ(WebImage::CacheTimeoutSeconds(), c.seconds);
        // The installed source must cope with its manager being destroyed, and the default then
        // applies.
        manager.reset();
        EXPECT_EQ(WebImage::CacheTimeoutSeconds(), WebImage::DEFAULT_CACHE_TIMEOUT) << "the manager is gone";
    }
}

}  // namespace
