#pragma once
// Fresh real stores for identity tests: the SQLite key-value store and the
// protected secret store, both in a temporary directory, installed as the
// process defaults for the length of a test.

#include <gtest/gtest.h>

#include <memory>

#include "platform/storage/key_value_store.h"
#include "platform/storage/secret_store.h"
#include "tests/support/temp_dir.h"

namespace TestSupport {

class AuthStores {
public:
    AuthStores() { Install(); }
    ~AuthStores() {
        Platform::KeyValueStore::ResetDefault();
        Platform::SecretStore::ResetDefault();
    }
    AuthStores(const AuthStores&) = delete;
    AuthStores& operator=(const AuthStores&) = delete;

    Platform::KeyValueStore& Prefs() { return Platform::KeyValueStore::Default(); }
    Platform::SecretStore& Secrets() { return Platform::SecretStore::Default(); }
    std::string PrefsPath() const { return m_dir.File("prefs.sqlite"); }
    std::string SecretsPath() const { return m_dir.File("secure/secrets.dat"); }

    // Closes and reopens both stores from their files, as a new run would.
    void Reopen() {
        Platform::KeyValueStore::ResetDefault();
        Platform::SecretStore::ResetDefault();
        Install();
    }

private:
    void Install() {
        Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open(PrefsPath()));
        Platform::SecretStore::SetDefault(std::make_unique<Platform::SecretStore>(SecretsPath()));
    }

    TempDir m_dir{"auth-stores"};
};

}  // namespace TestSupport
