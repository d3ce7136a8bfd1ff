/*
 * Moves the identity between the members and the two stores. A load fills the members, a save
 * writes them back as they stand, and both SaveAuth forms end in that same save. Load before the
 * first save: a secret that is empty in memory deletes its stored copy.
 */
#include "backend/auth/auth_details.h"

#include "backend/cache/response_object_handler.h"

#include "core/utils/crypto.h"
#include "core/utils/time_utils.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/secret_store.h"

namespace SVServer::Server {

namespace {
Platform::KeyValueStore& Prefs() { return Platform::KeyValueStore::Default(); }
Platform::SecretStore& Secrets() { return Platform::SecretStore::Default(); }
}  // namespace

// A plain copy wins over a protected one, since it is looked for first and overwrites it. When the
// move fails the plain entry stays, so the next load tries again.
std::string AuthDetails::LoadSecret(std::string_view name) {
    Platform::KeyValueStore& prefs = Prefs();
    if (prefs.HasKey(name)) {
        // An old plain copy: move it into the protected store. The plain entry
        // goes only once the protected copy is written, so a failed write
        // loses nothing (the plain value still serves this run).
        std::string plain = prefs.GetString(name);
        if (!Secrets().Set(name, plain)) return plain;
        prefs.DeleteKey(name);
        prefs.Flush();
    }
    return Secrets().Get(name).value_or("");
}

bool AuthDetails::SaveSecret(std::string_view name, const std::string& value) {
    // An empty value is stored as no entry. Delete returning false still counts as success if
    // nothing is stored under the name.
    if (value.empty()) return Secrets().Delete(name) || !Secrets().Has(name);
    return Secrets().Set(name, value);
}

void AuthDetails::LoadFromPlayerPreferences() {
    Platform::KeyValueStore& prefs = Prefs();
    m_authPlayerId = prefs.GetString(AUTH_PLAYER_ID);
    m_authInstallId = prefs.GetString(AUTH_INSTALL_ID);
    m_authGameEditionId = prefs.GetString(AUTH_GAME_EDITION_ID);
    m_authGameEditionVersion = prefs.GetString(AUTH_GAME_EDITION_VERSION);
    m_authResourceVariant = prefs.GetString(AUTH_RESOURCE_VARIANT);
    m_freezeRequests = prefs.GetInt(FREEZE_REQUESTS, 0) == 1;
    m_facebookAccessToken = LoadSecret(FACEBOOK_ACCESS_TOKEN);
    m_authCreationKey = LoadSecret(AUTH_CREATION_KEY);
}

bool AuthDetails::SaveToPlayerPreferences() {
    Platform::KeyValueStore& prefs = Prefs();
    prefs.SetString(AUTH_PLAYER_ID, m_authPlayerId);
    prefs.SetString(AUTH_INSTALL_ID, m_authInstallId);
    prefs.SetString(AUTH_GAME_EDITION_ID, m_authGameEditionId);
    prefs.SetString(AUTH_GAME_EDITION_VERSION, m_authGameEditionVersion);
    prefs.SetInt(FREEZE_REQUESTS, m_freezeRequests ? 1 : 0);
    bool ok = prefs.Flush();
    // SaveSecret stands left of && so that it runs even after a failed flush; with ok first, one
    // failure would skip the remaining secrets.
    ok = SaveSecret(FACEBOOK_ACCESS_TOKEN, m_facebookAccessToken) && ok;
    ok = SaveSecret(AUTH_CREATION_KEY, m_authCreationKey) && ok;
    return ok;
}

void AuthDetails::initAuthInstallId(int32_t seed) {
    initAuthInstallId(seed, SVCore::Utils::TimeUtils::GetEpochTimeMills());
}

void AuthDetails::initAuthInstallId(int32_t seed, int64_t nowMillis) {
    // Changes the member only; the id reaches the store with the next save. The same time and seed
    // give the same id.
    m_authInstallId = SVCore::Utils::Crypto::GetHMAC(std::to_string(nowMillis), std::to_string(seed));
}

bool AuthDetails::SaveAuth(const ResponseObjectHandler& responseObject) {
    return SaveAuth(NewPlayerIdentity{responseObject.GetObjectId(), responseObject.GetCreationKey()});
}

bool AuthDetails::SaveAuth(const NewPlayerIdentity& identity) {
    // A missing id or key becomes an empty text, so the save below then deletes the stored
    // creation key.
    m_authPlayerId = identity.objectId.value_or("");
    m_authCreationKey = identity.creationKey.value_or("");
    // The save does not write this value, so the member is brought back in line with the store
    // here.
    m_authResourceVariant = Prefs().GetString(AUTH_RESOURCE_VARIANT);
    return SaveToPlayerPreferences();
}

void AuthDetails::Logout() {
    Platform::KeyValueStore& prefs = Prefs();
    // Only the stores are cleared; the members keep their values until they are set or loaded
    // again.
    prefs.DeleteAll();
    Secrets().Delete(AUTH_CREATION_KEY);
    Secrets().Delete(FACEBOOK_ACCESS_TOKEN);
    prefs.Flush();
}

std::string AuthDetails::ToString() const {
    auto secret = [](const std::string& s) { return s.empty() ? "<none>" : "<set>"; };
    return "AuthDetails{playerId=" + m_authPlayerId + ", installId=" + m_authInstallId +
           ", editionId=" + m_authGameEditionId + ", editionVersion=" + m_authGameEditionVersion +
           ", resourceVariant=" + m_authResourceVariant + ", freezeRequests=" + (m_freezeRequests ? "true" : "false") +
           ", creationKey=" + secret(m_authCreationKey) + ", facebookAccessToken=" + secret(m_facebookAccessToken) +
           "}";
}

}  // namespace SVServer::Server
