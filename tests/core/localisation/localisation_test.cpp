/*
 * Runs the localisation manager on small language files in a temporary assets folder, then checks
 * the packaged languages against the keys that are looked up. The fixture points the shared
 * resource root at its own folder; a test writes files there, makes a new manager and compares its
 * answers with the expected texts or the fall-back. The root is put back after each fixture test,
 * which the packaged test needs because it reads from the normal root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "core/json/json_serializer.h"
#include "core/localisation/localisation_manager.h"
#include "core/localisation/text_extensions.h"
#include "core/localisation/text_manager.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "tests/support/temp_dir.h"

using SVLocalisation::Localisation::LocalisationManager;
using SVLocalisation::Localisation::TextManager;
namespace fs = std::filesystem;

namespace {

// The answer when a text cannot be found. It differs from the empty string, which is a real entry
// in some tests.
constexpr const char* NOT_FOUND = "-KEY NOT FOUND-";

// Language files in a temporary assets folder.
class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before SetRoot replaces it, or TearDown would restore the temporary folder.
        m_previousRoot = Engine::Resources::Root();
        fs::create_directories(Folder());
        Engine::Resources::SetRoot(m_dir.Path());
    }
    // Runs before m_dir is destroyed, so by then the root no longer points into the temporary
    // folder.
    void TearDown() override { Engine::Resources::SetRoot(m_previousRoot); }

    fs::path Folder() const { return fs::path(m_dir.Path()) / "Configs" / "Localisation"; }
    void Write(const std::string& id, const std::string& content) {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the root is set again. Opening truncates, so a second Write for the same id replaces the
        // first.
        std::ofstream(Folder() / ("Localisation_" + id + ".txt"), std::ios::binary) << content;
        Engine::Resources::SetRoot(m_dir.Path());  // forget cached look-ups
    }
    // Pastes its arguments in unescaped, so text must already be a JSON value. The file name comes
    // from Write's id alone, which lets a test give a locale that differs from it.
    static std::string File(const std::string& locale, int version, const std::string& text) {
        return R"({"locale":")" + locale + R"(","version":)" + std::to_string(version) + R"(,"text":)" + text + "}";
    }

    TestSupport::TempDir m_dir{"heist-l10n"};
    fs::path m_previousRoot;
};

TEST_F(LocalisationTest, LanguageChoiceFollowsTheFallBackChain) {
    // Each file answers "hello" differently, so the text shows which one was loaded.
    Write("en", File("en", 1, R"({"hello":"Hello"})"));
    Write("fr", File("fr", 1, R"({"hello":"Bonjour"})"));
    Write("zh", File("zh", 1, R"({"hello":"zh"})"));
    Write("zh_Hant", File("zh_Hant", 1, R"({"hello":"zh_Hant"})"));

    struct Case {
        std::string device;
        std::string currentId;
        std::string text;
    };
    // An exact file wins, so zh_Hant is not shortened to zh. Otherwise the part before the
    // underscore is used: fr_CA gives fr. de_DE has neither file and ends at en, as do the empty
    // id, "_fr" with its empty first part, and "../en".
    const Case cases[] = {
        {"fr", "fr", "Bonjour"},       {"fr_CA", "fr", "Bonjour"},     {"zh_Hant", "zh_Hant", "zh_Hant"},
        {"zh_Hans", "zh", "zh"},       {"de_DE", "en", "Hello"},       {"", "en", "Hello"},
        {"_fr", "en", "Hello"},        {"../en", "en", "Hello"},       {"en", "en", "Hello"},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so a language registered by an earlier one cannot answer.
        LocalisationManager manager;
        manager.SetLanguage(c.device);
        EXPECT_EQ(manager.CurrentLanguageID(), c.currentId) << c.device;
        EXPECT_EQ(manager.GetString("hello"), c.text) << c.device;
    }
}

TEST_F(LocalisationTest, WithoutAnyFileEveryLookUpAnswersTheFallBack) {
    LocalisationManager manager;
    manager.SetLanguage("fr");
    // The id ends at "en" even with no English file, so an id alone does not show that a language
    // is in use.
    EXPECT_EQ(manager.CurrentLanguageID(), "en");
    EXPECT_EQ(manager.CurrentLanguage(), nullptr);
    EXPECT_EQ(manager.GetString("a"), NOT_FOUND);
    EXPECT_FALSE(manager.ContainsKey("a"));
    EXPECT_EQ(manager.GetArrayCount("a"), 0);
    EXPECT_TRUE(manager.GetArray("a").empty());
    EXPECT_EQ(manager.GetArrayEntry("a", 0), NOT_FOUND);
    EXPECT_EQ(manager.GetArrayRandomEntry("a"), NOT_FOUND);
}

TEST_F(LocalisationTest, LocaleDifferentFromTheFileNameRegistersUnderItsLocale) {
    Write("en", File("en", 1, R"({"hello":"Hello"})"));
    Write("de", File("xx", 1, R"({"hello":"Hallo"})"));
    LocalisationManager manager;
    manager.SetLanguage("de");
    // The load counted as a success, so "de" is current, but nothing is
    // registered under it: there is no language in use.
    EXPECT_EQ(manager.CurrentLanguageID(), "de");
    EXPECT_TRUE(manager.DoLanguageExist("xx"));
    EXPECT_EQ(manager.CurrentLanguage(), nullptr);
    // The English file has this key but is not consulted, because the load of "de" succeeded.
    EXPECT_EQ(manager.GetString("hello"), NOT_FOUND);
}

TEST_F(LocalisationTest, DottedKeysWalkGroups) {
    Write("en", File("en", 1, R"({"PopupNoConnection":{"NoAdToShow":"No ad","Deep":{"x":"X"}},
        "top":"Top","":{"":"empty"},"a":{"":{"b":"B"}}})"));
    LocalisationManager manager;
    manager.SetLanguage("en");
    // Empty parts between dots count as names: "." is two empty names and "a..b" passes through
    // one. The empty key is a single empty name, which is a group here, and "top." asks for a
    // member of a text, so both fail.
    const std::pair<const char*, const char*> cases[] = {
        {"PopupNoConnection.NoAdToShow", "No ad"},
        {"PopupNoConnection.Deep.x", "X"},
        {"top", "Top"},
        {".", "empty"},
        {"a..b", "B"},
        {"PopupNoConnection", NOT_FOUND},             // a group
        {"PopupNoConnection.NoAdToShow.x", NOT_FOUND},  // runs through a text
        {"PopupNoConnection.Missing", NOT_FOUND},
        {"top.", NOT_FOUND},
        {"", NOT_FOUND},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(manager.GetString(key), text) << key;
    // Unlike GetString, ContainsKey does not follow dots: it accepts top-level names, groups
    // included. It cannot serve as a check before GetString.
    EXPECT_TRUE(manager.ContainsKey("PopupNoConnection"));
    EXPECT_TRUE(manager.ContainsKey("top"));
    EXPECT_FALSE(manager.ContainsKey("PopupNoConnection.NoAdToShow"));
}

TEST_F(LocalisationTest, ArraysLiveUnderTheirFullKeys) {
    // A null entry becomes an empty text and keeps its place, so tips has 3 entries, with valid
    // indexes 0 to 2.
    Write("en", File("en", 1, R"({"tips":["a","b",null],"g":{"h":{"list":["x"]},"empty":[]}})"));
    LocalisationManager manager;
    manager.SetLanguage("en");
    EXPECT_EQ(manager.GetArrayCount("tips"), 3);
    EXPECT_EQ(manager.GetArray("tips"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(manager.GetArrayEntry("tips", 1), "b");
    EXPECT_EQ(manager.GetArrayEntry("tips", 3), NOT_FOUND);
    EXPECT_EQ(manager.GetArrayEntry("g.h.list", 0), "x");
    EXPECT_EQ(manager.GetArrayCount("list"), 0);
    EXPECT_EQ(manager.GetString("tips"), NOT_FOUND);  // arrays are not texts
    EXPECT_EQ(manager.GetArrayRandomEntry("g.empty"), NOT_FOUND);
    // Seeding fixes the sequence of draws, so the random checks below can be repeated.
    Engine::Random::InitState(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(manager.GetArrayRandomEntry("g.h.list"), "x");
    std::set<std::string> seen;
    // With 200 draws over 3 entries, a range that left out the first or last index would show as a
    // missing text, and one that ran past the end as an extra one.
    for (int i = 0; i < 200; ++i) seen.insert(manager.GetArrayRandomEntry("tips"));
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", ""}));
}

TEST_F(LocalisationTest, ANewerVersionReplacesTheRegisteredCopy) {
    Write("en", File("en", 2, R"({"t":"two"})"));
    LocalisationManager manager;
    EXPECT_TRUE(manager.ReadLanguageFile("en"));
    EXPECT_FALSE(manager.ReadLanguageFile("en"));  // same version: the first copy stays
    // An older file is refused as well, so SetLanguage below still answers from version 2 although
    // the file now says 1.
    Write("en", File("en", 1, R"({"t":"one"})"));
    EXPECT_FALSE(manager.ReadLanguageFile("en"));
    manager.SetLanguage("en");
    EXPECT_EQ(manager.GetString("t"), "two");
    Write("en", File("en", 3, R"({"t":"three"})"));
    // No ReadLanguageFile call is needed first: SetLanguage reads the file itself, even when the
    // language is already current.
    manager.SetLanguage("en");
    EXPECT_EQ(manager.GetString("t"), "three");
    EXPECT_EQ(manager.GetCurrentVersion(), 3);
}

TEST_F(LocalisationTest, MalformedFilesKeepWhatWasReadAndLog) {
    struct Case {
        std::string content;
        bool registered;
        const char* lookup;
        const char* text;
    };
    // Without an object at the root and an integer version nothing is registered. After that, a
    // bad entry does not undo what came before it: "a" survives the number in "b", while the array
    // in "b" costs the "c" that follows.
    const Case cases[] = {
        {"not json", false, "a", NOT_FOUND},
        {"[1,2]", false, "a", NOT_FOUND},
        {R"({"locale":"en","text":{"a":"A"}})", false, "a", NOT_FOUND},                // no version
        {R"({"locale":"en","version":1.5,"text":{"a":"A"}})", false, "a", NOT_FOUND},  // not an integer
        {R"({"locale":"en","version":1})", true, "a", NOT_FOUND},                      // no text tree
        {R"({"locale":"en","version":1,"text":{"a":"A","b":3,"c":"C"}})", true, "a", "A"},
        {R"({"locale":"en","version":1,"text":{"a":"A","b":[1],"c":"C"}})", true, "c", NOT_FOUND},
    };
    for (const Case& c : cases) {
        Write("en", c.content);
        // Made before any reading so that it catches the messages, and anew for each case so that
        // an earlier message cannot count.
        Engine::LogCapture log;
        LocalisationManager manager;
        EXPECT_EQ(manager.ReadLanguageFile("en"), c.registered) << c.content;
        manager.SetLanguage("en");
        EXPECT_EQ(manager.GetString(c.lookup), c.text) << c.content;
        bool logged = false;
        // A search from position 0 backwards can match just at the start, so this tests the prefix
        // and leaves the rest of the message open.
        for (const auto& entry : log.Entries())
            logged |= entry.message.rfind("The text file is not in JSON format, ", 0) == 0;
        EXPECT_TRUE(logged) << c.content;
    }
}

TEST(TextExtensionsTest, SetTextAlphaCapsAtOne) {
    Engine::Text text;
    text.SetColor(Engine::Color(0.2f, 0.4f, 0.6f, 0.1f));
    SVLocalisation::Localisation::TextExtensions::SetTextAlpha(text, 1.5f);
    EXPECT_EQ(text.GetColor(), Engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    SVLocalisation::Localisation::TextExtensions::SetTextAlpha(text, 0.4f);
    EXPECT_FLOAT_EQ(text.GetColor().a, 0.4f);
    // The cap works at the upper end alone; a negative alpha is stored as given.
    SVLocalisation::Localisation::TextExtensions::SetTextAlpha(text, -0.5f);
    EXPECT_FLOAT_EQ(text.GetColor().a, -0.5f);
}

// The packaged languages: both complete, and every key the game and the
// services look up has an English text.
TEST(PackagedLocalisation, LanguagesAreCompleteAndHoldTheLookedUpKeys) {
    auto keysOf = [](const std::string& id) {
        LocalisationManager manager;
        EXPECT_TRUE(manager.ReadLanguageFile(id)) << id;
        manager.SetLanguage(id);
        std::set<std::string> keys;
        // A lambda cannot name itself, so it recurses through this std::function, captured by
        // reference. A text adds its full key, while a group hands its name and a dot down:
        // "Generic." and then "GameName" give "Generic.GameName".
        std::function<void(const SVLocalisation::Localisation::LocalisedLanguage::Group&, const std::string&)> walk =
            [&](const auto& group, const std::string& prefix) {
                for (const auto& [name, node] : group.members) {
                    if (std::holds_alternative<std::string>(node)) keys.insert(prefix + name);
                    else walk(*std::get<1>(node), prefix + name + ".");
                }
            };
        if (manager.CurrentLanguage()) walk(manager.CurrentLanguage()->Strings(), "");
        return keys;
    };
    const auto en = keysOf("en");
    // Set equality fails on a key missing from either language; the texts are not compared.
    EXPECT_EQ(keysOf("fr"), en);
    for (const char* key :
         {"PopupNoConnection.NoAdToShow", "Generic.GameName", "Generic.MoneyFormat", "Generic.LevelNumber",
          "Generic.CollectButton", "Generic.DoubleButton", "Generic.TripleButton", "LoadingScreen.Loading",
          "LevelComplete.HeistCount", "Upgrades.Speed.Name", "Upgrades.Stealth.Name", "Upgrades.OfflineEarnings.Name",
          "UpgradeButtons.Max", "RatingWidget.Title", "RatingWidget.PleaseRate", "RatingWidget.Feedback",
          "RatingWidget.Rate", "RatingWidget.Low", "RatingWidget.HighPrize", "RatingWidget.Thanks",
          "RatingWidget.Dismiss", "Feedback.EmailRecipient", "Feedback.EmailSubject", "Feedback.EmailBody",
          "SettingsScreen.EmailRecipient", "SettingsScreen.EmailSubject", "SettingsScreen.EmailBody",
          "SubscriptionPopup.SmallButtonText", "SubscriptionPopup.CostMonth", "SubscriptionPopup.SmallPrintAndroid",
          "SubscriptionPopup.PrivacyPolicy", "SubscriptionPopup.TermsOfUse"})
        EXPECT_TRUE(en.count(key)) << key;
    // Every localisation key that the packaged settings document names.
    auto settings = Engine::Resources::LoadText("Settings/GameSettings");
    // Stops the test here, because the loops below dereference settings.
    ASSERT_TRUE(settings.has_value());
    for (const char* group : {"Notifications.", "Upgrades."}) {
        // Scans the raw text instead of parsing it. The opening quote in the pattern limits
        // matches to strings that begin with the group name, and restarting at at + 1 moves past
        // the last match.
        for (std::size_t at = settings->find(std::string("\"") + group); at != std::string::npos;
             at = settings->find(std::string("\"") + group, at + 1)) {
            // at is the opening quote. For "Upgrades.Speed.Name" at 100 the closing quote is at
            // 120, so the key is 120 - 100 - 1 = 19 characters from 101.
            const std::string key = settings->substr(at + 1, settings->find('"', at + 1) - at - 1);
            EXPECT_TRUE(en.count(key)) << key;
        }
    }
}

}  // namespace
