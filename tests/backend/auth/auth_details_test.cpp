// The saved identity: what goes to the key-value store, what goes only to the
// protected store, migration of old plain secrets, and debug output.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "backend/auth/auth_details.h"
#include "backend/auth/auth_payload.h"
#include "backend/cache/server_cache.h"
#include "backend/cache/response_object_handler.h"
#include "tests/backend/auth/auth_store_fixture.h"

namespace {

using SVServer::Server::AuthDetails;
using SVServer::Server::AuthPayload;
using SVServer::Server::NewPlayerIdentity;

// Writes an identity to temporary stores, then reads it back through the stores themselves or
// through a second AuthDetails. The two objects share no handle: saving and loading go through the
// process-wide default stores that the fixture's `stores` member installs, so that member must
// exist before an identity is saved or loaded. Reopening the stores between write and check makes
// the values come from the files and not from memory. The install id test at the end touches no
// store and compares with a fixed result.
constexpr const char* KEY = "c3VwZXItc2VjcmV0LWNyZWF0aW9uLWtleQ==";
constexpr const char* TOKEN = "fb-token-0123456789";

// Reads the file as raw bytes, so a search covers the whole database file and not just what the
// store would return. A path that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every text here is different, so a value saved under another field's name shows up in the
// comparisons.
AuthDetails Filled() {
    AuthDetails auth;
    auth.SetAuthCreationKey(KEY);
    auth.SetAuthPlayerId("player-1");
    auth.SetAuthInstallId("install-1");
    auth.SetAuthGameEditionId("android");
    auth.SetAuthGameEditionVersion("1.4.2");
    auth.SetFacebookAccessToken(TOKEN);
    auth.SetAuthResourceVariant("variant-not-saved");
    auth.SetFreezeRequests(true);
    return auth;
}

class AuthDetailsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so no test sees values that another one
    // stored.
    TestSupport::AuthStores stores;
};

TEST_F(AuthDetailsTest, SavesPlainValuesAndKeepsSecretsOnlyInTheProtectedStore) {
    AuthDetails saved = Filled();
    ASSERT_TRUE(saved.SaveToPlayerPreferences());
    stores.Reopen();

    auto& prefs = stores.Prefs();
    EXPECT_EQ(prefs.GetString("authPlayerId"), "player-1");
    EXPECT_EQ(prefs.GetString("authInstallId"), "install-1");
    EXPECT_EQ(prefs.GetString("authGameEditionId"), "android");
    EXPECT_EQ(prefs.GetString("authGameEditionVersion"), "1.4.2");
    EXPECT_EQ(prefs.GetInt("freezeRequests"), 1);
    // HasKey tells a missing entry from one saved as empty text, which GetString alone might not.
    EXPECT_FALSE(prefs.HasKey("authResourceVariant"));
    EXPECT_FALSE(prefs.HasKey("authCreationKey"));
    EXPECT_FALSE(prefs.HasKey("facebookAccessToken"));
    // SQLite can leave the text of a removed row in its file, where HasKey would not see it; hence
    // the search over the bytes.
    EXPECT_EQ(FileText(stores.PrefsPath()).find(KEY), std::string::npos);
    EXPECT_EQ(FileText(stores.PrefsPath()).find(TOKEN), std::string::npos);
    EXPECT_EQ(stores.Secrets().Get("authCreationKey").value_or(""), KEY);
    EXPECT_EQ(stores.Secrets().Get("facebookAccessToken").value_or(""), TOKEN);

    AuthDetails loaded;
    loaded.LoadFromPlayerPreferences();
    EXPECT_EQ(loaded.authCreationKey(), KEY);
    EXPECT_EQ(loaded.authPlayerId(), "player-1");
    EXPECT_EQ(loaded.authInstallId(), "install-1");
    EXPECT_EQ(loaded.authGameEditionVersion(), "1.4.2");
    EXPECT_EQ(loaded.facebookAccessToken(), TOKEN);
    EXPECT_EQ(loaded.authResourceVariant(), "");
    EXPECT_TRUE(loaded.freezeRequests());

    // An empty key leaves no secret behind.
    loaded.SetAuthCreationKey("");
    ASSERT_TRUE(loaded.SaveToPlayerPreferences());
    // The first save put KEY here, so an empty key has to delete the entry; skipping the write
    // would leave the old secret.
    EXPECT_FALSE(stores.Secrets().Has("authCreationKey"));
}

TEST_F(AuthDetailsTest, FreezeSwitchLoadsTrueOnlyForOne) {
    // The values 2 and -1 separate "equals 1" from "is not zero". The first element names its type
    // because the list's type is deduced from it.
    for (auto [stored, frozen] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
        SCOPED_TRACE(stored);
        stores.Prefs().SetInt("freezeRequests", stored);
        AuthDetails auth;
        auth.LoadFromPlayerPreferences();
        EXPECT_EQ(auth.freezeRequests(), frozen);
    }
}

TEST_F(AuthDetailsTest, PlainSecretsFromAnOlderVersionMoveToTheProtectedStore) {
    stores.Prefs().SetString("authCreationKey", KEY);
    stores.Prefs().SetString("facebookAccessToken", TOKEN);
    stores.Prefs().SetString("authPlayerId", "player-1");
    // Puts the plain secrets into the file first; otherwise their absence after reopening would
    // not prove a deletion.
    ASSERT_TRUE(stores.Prefs().Flush());

    AuthDetails auth;
    auth.LoadFromPlayerPreferences();
    EXPECT_EQ(auth.authCreationKey(), KEY);
    EXPECT_EQ(auth.facebookAccessToken(), TOKEN);

    stores.Reopen();  // the deletion reached the file
    EXPECT_FALSE(stores.Prefs().HasKey("authCreationKey"));
    EXPECT_FALSE(stores.Prefs().HasKey("facebookAccessToken"));
    EXPECT_EQ(stores.Prefs().GetString("authPlayerId"), "player-1");
    // The plain copies are gone by now, so this second load can find the secrets only in the
    // protected store.
    AuthDetails again;
    again.LoadFromPlayerPreferences();
    EXPECT_EQ(again.authCreationKey(), KEY);
    EXPECT_EQ(again.facebookAccessToken(), TOKEN);
}

TEST_F(AuthDetailsTest, SaveAuthTakesTheNewPlayerAndTheStoredResourceVariant) {
    // Written directly because SaveToPlayerPreferences leaves the variant out; SaveAuth has to
    // pick it up from here.
    stores.Prefs().SetString("authResourceVariant", "blue");
    // The creation answer as the queue hands it over; the key under
    // "extra_data" wins over the top-level one.
    SVServer::Server::ServerCache cache;
    SVServer::Server::ResponseObjectHandler answer(
        SVCore::Utils::JsonTable{{"hits", SVCore::Utils::JsonTable{}},
                                 {"order", SVCore::Utils::JsonList{SVCore::Utils::JsonValue("new-player")}},
                                 {"creation_key", "stale-key"},
                                 {"extra_data", SVCore::Utils::JsonTable{{"creation_key", KEY}}}},
        cache);
    AuthDetails auth;
    auth.SetAuthInstallId("install-1");
    ASSERT_TRUE(auth.SaveAuth(answer));
    EXPECT_EQ(auth.authPlayerId(), "new-player");
    EXPECT_EQ(auth.authResourceVariant(), "blue");

    // A fresh object shows that SaveAuth stored the identity as well as setting it in `auth`.
    AuthDetails loaded;
    loaded.LoadFromPlayerPreferences();
    EXPECT_EQ(loaded.authPlayerId(), "new-player");
    EXPECT_EQ(loaded.authCreationKey(), KEY);

    // An answer without a key leaves later requests unsigned.
    ASSERT_TRUE(auth.SaveAuth(NewPlayerIdentity{"other", std::nullopt}));
    EXPECT_EQ(auth.authCreationKey(), "");
    // KEY from the first answer must go, or the player "other" would sign with the key of
    // "new-player".
    EXPECT_FALSE(stores.Secrets().Has("authCreationKey"));
}

TEST_F(AuthDetailsTest, LogoutClearsBothStores) {
    AuthDetails auth = Filled();
    ASSERT_TRUE(auth.SaveToPlayerPreferences());
    // A key that the identity does not own shows that Logout empties the whole preference store.
    stores.Prefs().SetString("unrelated", "x");
    auth.Logout();
    stores.Reopen();
    EXPECT_FALSE(stores.Prefs().HasKey("authPlayerId"));
    EXPECT_FALSE(stores.Prefs().HasKey("unrelated"));
    EXPECT_FALSE(stores.Secrets().Has("authCreationKey"));
    EXPECT_FALSE(stores.Secrets().Has("facebookAccessToken"));
}

TEST_F(AuthDetailsTest, DebugTextNeverShowsSecrets) {
    std::string text = Filled().ToString();
    // Proves first that the text has content; an empty string would pass the two checks for
    // secrets.
    EXPECT_NE(text.find("player-1"), std::string::npos);
    EXPECT_EQ(text.find(KEY), std::string::npos);
    EXPECT_EQ(text.find(TOKEN), std::string::npos);
}

TEST(InstallIdTest, IsTheHmacOfTheSeedKeyedWithTheTime) {
    AuthDetails auth;
    auth.initAuthInstallId(12345, 1700000000000);
    // HMAC-SHA256 keyed "1700000000000" over "12345", Base64.
    EXPECT_EQ(auth.authInstallId(), "ymo6HVux9Qgihz9+gXBf9dZAIfht3YQ0mm/wwFT/E2M=");

    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        int32_t seed = AuthPayload::RandomSeed();
        EXPECT_GE(seed, 0);
        EXPECT_LT(seed, 100000000);
        AuthDetails fresh;
        AuthPayload::NewAuthPlayer(fresh);
        EXPECT_EQ(fresh.authGameEditionId(), "android");
        // HMAC-SHA256 gives 32 bytes, and Base64 writes every started group of 3 as 4 characters:
        // 11 groups, 44 characters.
        EXPECT_EQ(fresh.authInstallId().size(), 44u);
        ids.insert(fresh.authInstallId());
    }
    // Random seeds may repeat, so asking for 20 different ids could fail by chance.
    EXPECT_GT(ids.size(), 1u);
}

}  // namespace
