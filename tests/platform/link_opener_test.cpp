/*
 * Runs a table of links through the opener and checks both the answer for each link and the
 * recorded list of opened ones. The recorder is static state, so the fixture clears it before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/link_opener.h"

namespace {

using Platform::LinkOpener;

class LinkOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { LinkOpener::Reset(); }
    void TearDown() override { LinkOpener::Reset(); }
};

TEST_F(LinkOpenerTest, OpensOnlyWebAndMailLinks) {
    struct Case {
        const char* url;
        bool opened;
    };
    // A scheme alone is not enough: http and https need "//" and a host, mailto needs an address,
    // and a space or line break rejects the link. Scheme case does not matter.
    const std::vector<Case> cases = {
        {"https://store.example.com/app?id=com.blarevox.heist", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"", false},
        {"example.com", false},
        {"/relative/path", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;end", false},
        {"https:", false},
        {"https:/example.com", false},
        {"https:///path", false},
        {"mailto:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nnext", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LinkOpener::OpenURL(c.url), c.opened);
        if (c.opened) expected.emplace_back(c.url);
    }
    // Comparing the whole list shows that rejected links left no entry and that accepted ones kept
    // their order and spelling.
    EXPECT_EQ(LinkOpener::OpenedURLs(), expected);
}

}  // namespace
