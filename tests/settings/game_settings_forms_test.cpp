// The settings document through the record model's other forms: the full form
// (what the object cache searches and Clone copies through) and the stored
// form (what the cache file keeps), each also through the back-end codec's text.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "settings/settings_sections.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using namespace SVGameSettings::GameSettings;
using SettingsTest::JsonTable;
using SettingsTest::JsonValue;

// `table` written as text and read back, as a file or an answer carries it.
JsonTable ThroughText(const JsonTable& table) {
    const std::optional<std::string> text = JSON::JsonEncode(JsonValue(table));
    EXPECT_TRUE(text);
    const JsonValue decoded = JSON::JsonDecode(text ? *text : std::string());
    EXPECT_TRUE(decoded.IsTable());
    return decoded.IsTable() ? decoded.AsTable() : JsonTable{};
}

class SettingsFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc = std::make_shared<GameSettings>();
        m_doc->ParseResponse(SettingsTest::FullDocumentFixture(), true);
        // Only the packaged default and the cache file carry this one.
        m_doc->taserSettings->timeBeforeNoThanks = 2500.0f;
    }
    std::shared_ptr<GameSettings> m_doc;
};

TEST_F(SettingsFormsTest, FullFormParsesBackIntoTheSameDocument) {
    const JsonTable full = m_doc->GenerateHashTable(false);
    GameSettings copy;
    copy.ParseResponse(ThroughText(full), true);
    EXPECT_EQ(copy.GenerateHashTable(false), full);

    // The full form speaks the document's keys, not its field names.
    EXPECT_TRUE(full.Contains("crossPromotionGlobalSettings"));
    EXPECT_TRUE(full.Contains("analyticsSampling"));
    EXPECT_FALSE(full.Contains("crossPromotionSettings"));
    EXPECT_TRUE(MemberOf(full, "crossPromotionGlobalSettings").AsTable().Contains("imageBackupDisplayTime"));
    EXPECT_FALSE(MemberOf(full, "taserSettings").AsTable().Contains("timeBeforeNoThanks"));
    // So a copy made through it loses the field without a key.
    EXPECT_EQ(copy.taserSettings->timeBeforeNoThanks, 0.0f);
}

TEST_F(SettingsFormsTest, CloneCopiesEverySection) {
    GameSettings copy;
    copy.Clone(*m_doc);
    EXPECT_EQ(copy.GenerateHashTable(false), m_doc->GenerateHashTable(false));
    // A copy, not the same tree.
    EXPECT_NE(copy.taserSettings, m_doc->taserSettings);
}

TEST_F(SettingsFormsTest, StoredFormKeepsEveryFieldAndAbsentSections) {
    // A document from the back end that lacks sections keeps them absent.
    auto sparse = std::make_shared<GameSettings>();
    sparse->ParseResponse(JSON::JsonDecode(R"({"gameID": "vantrel", "links": {"appstoreAndroidURL": "https://x"}})").AsTable(),
                          true);
    for (const auto& original : {m_doc, sparse}) {
        const JsonTable stored = original->GenerateStoredTable();
        GameSettings loaded;
        loaded.LoadStoredTable(ThroughText(stored));
        EXPECT_EQ(loaded.GenerateStoredTable(), stored);
        EXPECT_EQ(loaded.GenerateHashTable(false), original->GenerateHashTable(false));
    }
    GameSettings loaded;
    loaded.LoadStoredTable(ThroughText(m_doc->GenerateStoredTable()));
    EXPECT_EQ(loaded.taserSettings->timeBeforeNoThanks, 2500.0f);

    GameSettings loadedSparse;
    loadedSparse.LoadStoredTable(ThroughText(sparse->GenerateStoredTable()));
    EXPECT_EQ(loadedSparse.taserSettings, nullptr);
    EXPECT_EQ(loadedSparse.gameplaySettings, nullptr);
    ASSERT_NE(loadedSparse.links, nullptr);
    EXPECT_EQ(loadedSparse.links->appstoreAndroidURL, "https://x");
}

}  // namespace
