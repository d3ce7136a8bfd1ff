// The consent data asset: the packaged one names a policy version, keys that
// both languages translate and https links only; a damaged asset is refused
// as a whole (none, an error logged), so no half-read policy is shown.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "analytics/gdpr/gdpr_data.h"
#include "engine/resources.h"
#include "tests/support/frame_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using SVGDPR::GDPRData;

class GDPRDataTest : public TestSupport::EngineTest {
protected:
    // Sets the root back to the empty one the packaged-asset test loads from, so the temporary
    // folder chosen by LoadText does not carry over into the next test.
    void TearDown() override {
        Engine::Resources::SetRoot({});
        EngineTest::TearDown();
    }
    std::shared_ptr<const GDPRData> LoadText(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it. The asset name passed to Load has no extension.
        std::ofstream(m_dir.File("Consent.json")) << text;
        Engine::Resources::SetRoot(m_dir.Path());
        return GDPRData::Load("Consent");
    }
    TestSupport::TempDir m_dir{"heist-gdpr-data"};
};

TEST_F(GDPRDataTest, ThePackagedAssetHasAVersionAndHttpsLinks) {
    Engine::Resources::SetRoot({});
    const auto data = GDPRData::Load("Configs/GDPRData");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->version.empty());
    ASSERT_EQ(data->bodyLinks.size(), 3u);
    for (const auto& link : data->bodyLinks) EXPECT_EQ(link.link.rfind("https://", 0), 0u) << link.link;
    EXPECT_TRUE(data->bodyLinks[1].bodyKey.empty()) << "the second link stands under the first paragraph";
}

struct DamagedCase {
    const char* name;
    const char* text;
};

class GDPRDataDamageTest : public GDPRDataTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(GDPRDataDamageTest, ADamagedAssetGivesNone) { EXPECT_EQ(LoadText(GetParam().text), nullptr); }

// The first text fails to parse; the others are valid JSON of the wrong shape. LinkKeyNotText has
// a good version and a good list, yet one number inside one link refuses the whole asset.
INSTANTIATE_TEST_SUITE_P(
    Damage, GDPRDataDamageTest,
    ::testing::Values(DamagedCase{"NotJson", "{\"version\": "}, DamagedCase{"NotAnObject", "[1, 2]"},
                      DamagedCase{"NoVersion", "{\"titleKey\": \"GDPR.Title\"}"},
                      DamagedCase{"VersionNotText", "{\"version\": 3}"},
                      DamagedCase{"LinksNotAList", "{\"version\": \"v\", \"bodyLinks\": {}}"},
                      DamagedCase{"LinkNotAnObject", "{\"version\": \"v\", \"bodyLinks\": [\"https://x.example\"]}"},
                      DamagedCase{"LinkKeyNotText", "{\"version\": \"v\", \"bodyLinks\": [{\"linkKey\": 1}]}"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The counterpart of the damage cases: a member that is absent gives an empty string, while one of
// the wrong type refuses the asset. The version is the exception, as NoVersion shows.
TEST_F(GDPRDataTest, MissingMembersReadAsEmpty) {
    const auto data = LoadText("{\"version\": \"v\", \"bodyLinks\": [{\"linkKey\": \"K\"}]}");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->titleKey, "");
    ASSERT_EQ(data->bodyLinks.size(), 1u);
    EXPECT_EQ(data->bodyLinks[0].linkKey, "K");
    EXPECT_EQ(data->bodyLinks[0].link, "");
}

}  // namespace
