#pragma once
// The device's identity on the back end: install id, player id, edition and
// the application version the saved cache belongs to, the freeze switch, and
// two secrets (the creation key that signs requests, and the social-network
// access token). Plain values live in the key-value store under their own
// names; the secrets live only in the platform's protected store and never
// appear in a log or in ToString().

#include <optional>
#include <string>
#include <string_view>

namespace SVServer::Server {

class ResponseObjectHandler;

// What the identity takes from the answer to player creation.
struct NewPlayerIdentity {
    std::optional<std::string> objectId;     // the new player's id (first hit)
    std::optional<std::string> creationKey;  // the key issued with it
};

class AuthDetails {
public:
    static constexpr const char* AUTH_CREATION_KEY = "authCreationKey";
    static constexpr const char* AUTH_PLAYER_ID = "authPlayerId";
    static constexpr const char* AUTH_INSTALL_ID = "authInstallId";
    static constexpr const char* AUTH_GAME_EDITION_ID = "authGameEditionId";
    static constexpr const char* AUTH_GAME_EDITION_VERSION = "authGameEditionVersion";
    static constexpr const char* FACEBOOK_ACCESS_TOKEN = "facebookAccessToken";
    static constexpr const char* AUTH_RESOURCE_VARIANT = "authResourceVariant";
    static constexpr const char* FREEZE_REQUESTS = "freezeRequests";
    static constexpr const char* EDITION_ANDROID = "android";

    const std::string& authCreationKey() const { return m_authCreationKey; }
    const std::string& authPlayerId() const { return m_authPlayerId; }
    const std::string& authInstallId() const { return m_authInstallId; }
    const std::string& authGameEditionId() const { return m_authGameEditionId; }
    const std::string& authGameEditionVersion() const { return m_authGameEditionVersion; }
    const std::string& facebookAccessToken() const { return m_facebookAccessToken; }
    const std::string& authResourceVariant() const { return m_authResourceVariant; }
    bool freezeRequests() const { return m_freezeRequests; }

    void SetAuthCreationKey(std::string value) { m_authCreationKey = std::move(value); }
    void SetAuthPlayerId(std::string value) { m_authPlayerId = std::move(value); }
    void SetAuthInstallId(std::string value) { m_authInstallId = std::move(value); }
    void SetAuthGameEditionId(std::string value) { m_authGameEditionId = std::move(value); }
    void SetAuthGameEditionVersion(std::string value) { m_authGameEditionVersion = std::move(value); }
    void SetFacebookAccessToken(std::string value) { m_facebookAccessToken = std::move(value); }
    void SetAuthResourceVariant(std::string value) { m_authResourceVariant = std::move(value); }
    void SetFreezeRequests(bool value) { m_freezeRequests = value; }

    // Reads every value from its store (texts default to empty; frozen exactly
    // when the stored integer is 1). A secret still found in the plain store
    // is moved into the protected store and deleted from the plain one.
    void LoadFromPlayerPreferences();
    // Writes the plain values (freezeRequests as 1 or 0; authResourceVariant is
    // never written) and flushes the key-value store, then writes the secrets
    // to the protected store. False when a store could not be written.
    bool SaveToPlayerPreferences();
    // authInstallId from a random seed: Base64 HMAC-SHA256 keyed with the
    // device time (ms, decimal text) over the seed's decimal text.
    void initAuthInstallId(int32_t seed);
    void initAuthInstallId(int32_t seed, int64_t nowMillis);
    // Takes the new player's id and creation key, re-reads authResourceVariant, saves.
    bool SaveAuth(const NewPlayerIdentity& identity);
    // The same from the handler of the creation answer: its first hit id and
    // its creation key ("extra_data"."creation_key" before "creation_key").
    bool SaveAuth(const ResponseObjectHandler& responseObject);
    // Deletes every entry of the key-value store and both secrets, and flushes.
    void Logout();

    // A debug text; the secrets show only whether they are set.
    std::string ToString() const;

private:
    static std::string LoadSecret(std::string_view name);
    static bool SaveSecret(std::string_view name, const std::string& value);

    std::string m_authCreationKey;
    std::string m_authPlayerId;
    std::string m_authInstallId;
    std::string m_authGameEditionId;
    std::string m_authGameEditionVersion;
    std::string m_facebookAccessToken;
    std::string m_authResourceVariant;
    bool m_freezeRequests = false;
};

}  // namespace SVServer::Server
