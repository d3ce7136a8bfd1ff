/*
 * Feeds link strings to LinkOpener and checks which are opened, which are refused and what is
 * recorded. The table tests go through ExpectOpened, which compares both the return value of each
 * call and the final list of opened links. The remaining checks ask the address and URL predicates
 * directly, which opens nothing. The list and the store scheme are static state shared by the
 * tests, so the fixture resets them before and after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/link_opener.h"

namespace {

using Platform::LinkOpener;

class LinkOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { LinkOpener::Reset(); }
    void TearDown() override { LinkOpener::Reset(); }
};

struct LinkCase {
    const char* url;
    bool opened;
};

void ExpectOpened(const std::vector<LinkCase>& cases) {
    LinkOpener::Reset();
    std::vector<std::string> expected;
    for (const LinkCase& c : cases) {
        // Adds the link to any failure message, since the rows share the same expectation lines.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LinkOpener::OpenURL(c.url), c.opened);
        if (c.opened) expected.emplace_back(c.url);
    }
    EXPECT_EQ(LinkOpener::OpenedURLs(), expected);
}

TEST_F(LinkOpenerTest, OpensOnlyWebMailAndStoreLinks) {
    ExpectOpened({
        {"https://store.example.com/app?id=com.blarevox.heist", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"mailto:support@example.com", true},
        {"market://details?id=com.blarevox.heist", true},
        {"MARKET://details?id=com.blarevox.heist", true},
        {"", false},
        {"example.com", false},
        {"/relative/path", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;end", false},
        {"data:text/html,hi", false},
        {"https:", false},
        {"https:/example.com", false},
        {"https:///path", false},
        {"market:", false},
        {"market:details?id=x", false},
        {"market:///details", false},
        {"mailto:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nnext", false},
    });
}

// Besides commas and semicolons, "&cc=" is refused when no "?" comes before it, because it then
// belongs to the address and not to the query. Percent escapes in the address are refused as well:
// "%40" would decode to a second "@".
TEST_F(LinkOpenerTest, MailLinksNeedExactlyOneRecipient) {
    ExpectOpened({
        {"mailto:first.last+heist@mail.example.co.uk?subject=a&body=b", true},
        {"mailto:a@b.example", true},
        {"mailto:?subject=a", false},
        {"mailto:a@b.com,c@d.com", false},
        {"mailto:a@b.com;c@d.com", false},
        {"mailto:a@b.com&cc=c@d.com", false},
        {"mailto:a@b@c.com", false},
        {"mailto:@example.com", false},
        {"mailto:someone@", false},
        {"mailto:someone", false},
        {"mailto:someone@localhost", false},
        {"mailto:a..b@example.com", false},
        {"mailto:.a@example.com", false},
        {"mailto:a.@example.com", false},
        {"mailto:a@-example.com", false},
        {"mailto:a@example..com", false},
        {"mailto:a%40b@example.com", false},
        {"mailto:%22a%22@example.com", false},
        {"mailto:Name<a@example.com>", false},
    });
    // The part before "@" may have 64 characters: here it has 64 + 1 = 65 and is refused, while
    // the next line has exactly 64 and passes.
    EXPECT_FALSE(LinkOpener::IsSingleMailAddress(std::string(64, 'a') + "a@example.com"));
    EXPECT_TRUE(LinkOpener::IsSingleMailAddress(std::string(64, 'a') + "@example.com"));
    // The domain is 250 + 4 = 254 characters long with a first label of 250, and the whole address
    // has 256.
    EXPECT_FALSE(LinkOpener::IsSingleMailAddress("a@" + std::string(250, 'b') + ".com"));
}

TEST_F(LinkOpenerTest, TheStoreSchemeIsASetting) {
    EXPECT_EQ(LinkOpener::StoreScheme(), LinkOpener::DEFAULT_STORE_SCHEME);
    // The setting is kept in lower case, whatever case it was given in.
    LinkOpener::SetStoreScheme("ItmS-Apps");
    EXPECT_EQ(LinkOpener::StoreScheme(), "itms-apps");
    EXPECT_TRUE(LinkOpener::IsAllowedURL("itms-apps://apps.example.com/app/id1"));
    EXPECT_FALSE(LinkOpener::IsAllowedURL("market://details?id=x")) << "the old scheme is no longer the store's";

    // Schemes with rules of their own, or malformed ones, leave no store scheme.
    for (const char* scheme : {"", "mailto", "HTTPS", "http", "1store", "st ore", "store:"}) {
        SCOPED_TRACE(scheme);
        LinkOpener::SetStoreScheme(scheme);
        EXPECT_EQ(LinkOpener::StoreScheme(), "");
        EXPECT_FALSE(LinkOpener::IsAllowedURL("market://details?id=x"));
        // With an empty store scheme, a plain comparison would match a link whose own scheme is
        // empty; such a link must still be refused.
        EXPECT_FALSE(LinkOpener::IsAllowedURL("://details?id=x"));
        EXPECT_TRUE(LinkOpener::IsAllowedURL("https://example.com"));
        EXPECT_TRUE(LinkOpener::IsAllowedURL("mailto:a@example.com"));
        // Matters most when "mailto" was offered as the store scheme: under the store's rule this
        // link could pass, but the mail rules must still refuse its two recipients.
        EXPECT_FALSE(LinkOpener::IsAllowedURL("mailto://a@example.com,b@example.com"));
    }
    LinkOpener::Reset();
    EXPECT_EQ(LinkOpener::StoreScheme(), LinkOpener::DEFAULT_STORE_SCHEME);
}

}  // namespace
