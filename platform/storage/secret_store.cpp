/*
 * Keeps the secrets in a map in memory, filled from the file at the first call that needs it and
 * written back whole on a change. Get, Has, Set and Delete lock the instance mutex and then call
 * LoadLocked, so both Locked helpers run with that mutex held. The process-wide instance has a
 * mutex of its own, which guards only the pointer to it.
 */
#include "platform/storage/secret_store.h"

#include <sys/stat.h>

#include <utility>

#include "platform/codec/crypto.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"

namespace Platform {

namespace {

constexpr unsigned FILE_MODE = 0600;
constexpr unsigned DIRECTORY_MODE = 0700;

std::mutex s_defaultMutex;
std::unique_ptr<SecretStore> s_default;

// Gives "/a" for "/a/b.dat", "/" for "/b.dat" and "." for a bare "b.dat", so SaveLocked has a
// directory to ask for in each case.
std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ToText(const Crypto::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// File format: one line per secret, "<base64 name> <base64 secret>\n".

SecretStore::SecretStore(std::string filePath) : m_filePath(std::move(filePath)) {}

void SecretStore::LoadLocked() const {
    if (m_loaded) return;
    // The file is read once per instance; after that the map is what counts, and edits made to the
    // file from outside go unseen.
    m_loaded = true;
    m_secrets.clear();
    struct stat info {};
    // Mode 0644 masked with 077 leaves 044, so the file is cut back to 0600; mode 0600 leaves 0
    // and is not touched.
    if (::stat(m_filePath.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        // Tighten a file that others could read.
        ::chmod(m_filePath.c_str(), FILE_MODE);
    }
    auto text = FileSystem::ReadTextFile(m_filePath);
    if (!text) return;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        // A last line without a newline still counts; start then passes the end of the text and
        // the loop stops.
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + start, end - start);
        start = end + 1;
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;  // damaged line: skipped
        auto name = Crypto::Base64Decode(line.substr(0, space));
        auto secret = Crypto::Base64Decode(line.substr(space + 1));
        if (!name || !secret) continue;
        // When a name occurs on two lines, the later line wins.
        m_secrets.insert_or_assign(ToText(*name), ToText(*secret));
    }
}

bool SecretStore::SaveLocked(const std::map<std::string, std::string, std::less<>>& secrets) const {
    if (!FileSystem::CreateDirectories(DirectoryOf(m_filePath), DIRECTORY_MODE)) return false;
    std::string text;
    // Encoding both parts keeps spaces and newlines inside a name or secret from being taken for
    // separators: name "a b" with secret "x" becomes "YSBi eA==".
    for (const auto& [name, secret] : secrets) {
        text += Crypto::Base64Encode(name);
        text += ' ';
        text += Crypto::Base64Encode(secret);
        text += '\n';
    }
    return FileSystem::WriteFileAtomic(m_filePath, text, FILE_MODE);
}

std::optional<std::string> SecretStore::Get(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    auto it = m_secrets.find(name);
    if (it == m_secrets.end()) return std::nullopt;
    return it->second;
}

bool SecretStore::Has(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    return m_secrets.find(name) != m_secrets.end();
}

bool SecretStore::Set(std::string_view name, std::string_view secret) {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    // The change goes into a copy, which replaces m_secrets only after the write succeeded, so a
    // failed write leaves the map as it was.
    auto next = m_secrets;
    next.insert_or_assign(std::string(name), std::string(secret));
    if (!SaveLocked(next)) return false;
    m_secrets = std::move(next);
    return true;
}

bool SecretStore::Delete(std::string_view name) {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    auto it = m_secrets.find(name);
    // Deleting a name that is not there counts as success and writes nothing.
    if (it == m_secrets.end()) return true;
    auto next = m_secrets;
    next.erase(std::string(name));
    if (!SaveLocked(next)) return false;
    m_secrets = std::move(next);
    return true;
}

// Builds the store at the first call. The reference outlives the lock, so it must not be used
// after SetDefault or ResetDefault, which destroy the instance it points to.
SecretStore& SecretStore::Default() {
    std::lock_guard lock(s_defaultMutex);
    if (!s_default) {
        s_default = std::make_unique<SecretStore>(
            FileSystem::Join(DataRoot::PersistentDataPath(), DEFAULT_FILE_NAME));
    }
    return *s_default;
}

void SecretStore::SetDefault(std::unique_ptr<SecretStore> store) {
    std::lock_guard lock(s_defaultMutex);
    // A null store has the effect of ResetDefault: the next Default call builds the file-backed
    // one.
    s_default = std::move(store);
}

void SecretStore::ResetDefault() {
    std::lock_guard lock(s_defaultMutex);
    s_default.reset();
}

}  // namespace Platform
