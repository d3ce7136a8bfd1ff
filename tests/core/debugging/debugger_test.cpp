/*
 * Checks the debugging helpers in two groups: plain tests call static Debugger functions and load
 * the settings asset, while the AssertTest cases run components inside the engine fixture. The
 * text tests compare whole strings, so a changed tab, space or newline in the object writer fails
 * them. The assert test leads one manager through its dialog: dismissing an error brings up the
 * next one, and game time runs again once none is waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/debugging/assert_manager.h"
#include "core/debugging/debug_menu.h"
#include "core/debugging/debugger.h"
#include "core/debugging/debugger_settings_scriptable.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "tests/support/frame_driver.h"

using namespace SVCore::Debugging;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

TEST(DebuggerTest, ColoursAndTabs) {
    EXPECT_EQ(Debugger::GetColour(Debugger::Colour::RED), "FF0000FF");
    EXPECT_EQ(Debugger::GetColour(Debugger::Colour::BLACK), "000000FF");
    EXPECT_EQ(Debugger::GetColour(static_cast<Debugger::Colour>(9)), "C0C0C0FF");
    EXPECT_EQ(Debugger::GetTabs(3), "\t\t\t");
    // A negative count gives the empty text; passed on as a string length it would wrap to a huge
    // size.
    EXPECT_EQ(Debugger::GetTabs(-1), "");
}

TEST(DebuggerTest, ServerObjectAsStringIndentsEveryKind) {
    EXPECT_EQ(Debugger::ServerObjectAsString(JsonTable{}), "\n{\n}");
    JsonTable inner{{"n", JsonValue(int32_t{5})}};
    JsonTable table{{"a", JsonValue()},
                    {"b", JsonValue("x")},
                    {"c", JsonValue(JsonList{JsonValue(int32_t{1}), JsonValue(), JsonValue(inner)})},
                    {"d", JsonValue(inner)},
                    {"e", JsonValue(true)}};
    // List items sit two tabs deep here and a null item has an extra space before it. A table
    // inside the list starts on a fresh line at one tab, the same depth as the table under "d". A
    // list key is followed by a colon without a space before it, unlike the other keys.
    const std::string expected =
        "\n{"
        "\n\t\"a\" : null,"
        "\n\t\"b\" : \"x\","
        "\n\t\"c\": [\n\t\t1,\n\t\t null,\n\t\t\n\t{\n\t\t\"n\" : 5\n\t}\n\t],"
        "\n\t\"d\" : \n\t{\n\t\t\"n\" : 5\n\t},"
        "\n\t\"e\" : true"
        "\n}";
    EXPECT_EQ(Debugger::ServerObjectAsString(table), expected);
}

TEST(DebuggerTest, ServerObjectAsStringWritesAListInsideAListAsItsText) {
    JsonList inner{JsonValue(int32_t{1}), JsonValue("a"), JsonValue(JsonList{}), JsonValue()};
    JsonTable table{{"l", JsonValue(JsonList{JsonValue(inner), JsonValue(int32_t{2})})}};
    EXPECT_EQ(Debugger::ServerObjectAsString(table), "\n{\n\t\"l\": [\n\t\t[1, \"a\", [], null],\n\t\t2\n\t]\n}");
    // Nested one level deeper, the list lines carry the table's indentation.
    JsonTable outer{{"t", JsonValue(table)}};
    EXPECT_EQ(Debugger::ServerObjectAsString(outer),
              "\n{\n\t\"t\" : \n\t{\n\t\t\"l\": [\n\t\t\t[1, \"a\", [], null],\n\t\t\t2\n\t\t]\n\t}\n}");
}

TEST(DebuggerTest, LoggingOperationsTakeTheirDefaultsAndDoNothing) {
    using Colour = Debugger::Colour;
    using Severity = Debugger::Severity;
    const JsonTable table{{"k", JsonValue(int32_t{1})}};
    Debugger::Log("message");
    Debugger::Log("message", Severity::WARNING, 3, Colour::RED);
    // An integer in second place selects another overload than the severity call above, so no
    // severity is passed here.
    Debugger::Log("message", 3);
    Debugger::Log("message", 3, Colour::GREEN);
    Debugger::LogHashtableAsJson("message", table);
    Debugger::PrintHashTableAsServerObject(table);
    Debugger::PrintDictionaryAsServerObject({{"k", JsonValue("v")}}, "answer", 2);
    Debugger::PrintHashTableKeys(table);
    Debugger::LogInternal("message");
    Debugger::ErrorInternal("message");
    Debugger::SetLoggingLevel(Severity::ERROR);
    Debugger::EnableDebugPopups(true);
    Debugger::CloseFileStream();
    EXPECT_EQ(Debugger::ServerObjectAsString(table), "\n{\n\t\"k\" : 1\n}") << "the table is untouched";
}

TEST(DebuggerTest, SettingsAssetListsEverySystemSortedByName) {
    DebuggerSettingsScriptable defaults;
    // Stops the test on a wrong size, so front() below is not called on an empty list.
    ASSERT_EQ(defaults.DebuggerSettings().size(), 46u);
    EXPECT_EQ(defaults.DebuggerSettings().front().SystemName(), "ADS");
    // A strict comparison of neighbours proves two things at once: the names are in order and no
    // name occurs twice.
    for (std::size_t i = 1; i < defaults.DebuggerSettings().size(); ++i)
        EXPECT_LT(defaults.DebuggerSettings()[i - 1].SystemName(), defaults.DebuggerSettings()[i].SystemName());
    auto packaged = DebuggerSettingsScriptable::Load(Debugger::DEBUGGER_SETTINGS_RESOURCES_PATH);
    ASSERT_TRUE(packaged.has_value());
    EXPECT_EQ(packaged->DebuggerSettings().size(), 46u);
    EXPECT_FALSE(DebuggerSettingsScriptable::Load("DebuggerSettings/Missing").has_value());
    Debugger::Init();  // reads it; configures nothing
}

class AssertTest : public TestSupport::EngineTest {};

TEST_F(AssertTest, AssertsShowOneAtATimeAndIgnoredOnesNeverAgain) {
    auto* manager = Engine::GameObject::Create("Asserts")->AddComponent<AssertManager>();
    manager->HandleError("CORE", "first");
    manager->HandleError("CORE", "second");
    ASSERT_NE(manager->Dialog(), nullptr);
    // The shown message is the category, a newline and the text.
    EXPECT_EQ(manager->Dialog()->Error().message, "CORE\nfirst");
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);  // frozen while shown
    EXPECT_EQ(manager->PendingCount(), 1u);
    // Ignoring the first error shows the waiting one at once on the manager's dialog, without a
    // frame step in between.
    manager->Dialog()->PressIgnore();
    EXPECT_EQ(manager->Dialog()->Error().message, "CORE\nsecond");
    manager->Dialog()->PressClose();
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    // Closing the last error deactivates the dialog object but does not destroy it, so Dialog()
    // can still be followed here.
    EXPECT_FALSE(manager->Dialog()->GetGameObject()->ActiveSelf());
    manager->HandleError("CORE", "first");  // ignored: no dialog
    EXPECT_FALSE(manager->Dialog()->GetGameObject()->ActiveSelf());
}

TEST_F(AssertTest, DebugMenuRemovesItself) {
    // The Ref turns false when its object is destroyed, which lets the test ask about the menu
    // after it is gone.
    Engine::Ref<Engine::GameObject> menu(Engine::GameObject::Create("DebugMenu"));
    menu->AddComponent<SVDebug::DebugMenu::DebugMenu>();
    driver.Step(2);
    EXPECT_FALSE(menu);
}

}  // namespace
