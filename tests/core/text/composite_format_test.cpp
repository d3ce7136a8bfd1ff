/*
 * Runs a table of format texts and arguments through CompositeFormat::Format and compares each
 * result with the expected text. The rows pin three rules: a valid index is replaced wherever it
 * stands, doubled braces turn into single ones, and a placeholder that cannot be filled is copied
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/composite_format.h"

namespace {

using SVCore::Utils::CompositeFormat;

TEST(CompositeFormatTest, FillsPlaceholdersAndKeepsWhatItCannotFill) {
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // In "{{{0}}}" the outer pairs become single braces and the inner {0} is filled, which gives
    // {x}. "{00}" is read as index 0.
    const std::vector<Case> cases = {
        {"Help with {0}", {"Game"}, "Help with Game"},
        {"{1} then {0}, {1} again", {"a", "b"}, "b then a, b again"},
        {"no placeholders", {"x"}, "no placeholders"},
        {"{0}{0}", {"ab"}, "abab"},
        {"{00}", {"zero"}, "zero"},
        {"{{0}} is literal", {"x"}, "{0} is literal"},
        {"{{{0}}}", {"x"}, "{x}"},
        // Missing arguments and other brace texts stay as they stand.
        {"{0} and {1}", {"only"}, "only and {1}"},
        {"{0}", {}, "{0}"},
        {"{99999999999999999999999}", {"a"}, "{99999999999999999999999}"},
        {"{-1}", {"a"}, "{-1}"},
        {"{x}", {"a"}, "{x}"},
        {"{}", {"a"}, "{}"},
        {"{0:N2}", {"a"}, "{0:N2}"},
        {"{0,5}", {"a"}, "{0,5}"},
        {"{ 0}", {"a"}, "{ 0}"},
        {"trailing {", {"a"}, "trailing {"},
        {"trailing {0", {"a"}, "trailing {0"},
        {"lone } brace", {"a"}, "lone } brace"},
        // Arguments are inserted as they are, never formatted again.
        {"{0}", {"{1}"}, "{1}"},
        {"{0}-{1}", {"{1}", "b"}, "{1}-b"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases) {
        // Names the format in a failure, since all rows share one assertion.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(CompositeFormat::Format(c.format, c.arguments), c.expected);
    }
    EXPECT_EQ(CompositeFormat::Format("{0} feedback", {"Vault Runner"}), "Vault Runner feedback");
}

}  // namespace
