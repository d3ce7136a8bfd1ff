#pragma once
// A save bucket: one group of save keys kept as a single entry of the
// persistent key-value store. The entry holds {"version", "compressed", "data"},
// where "data" is the Base64 of the gzip of the JSON of the bucket's key table.
// A stored entry that is itself the key table (the plain form) is still read.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json/json_value.h"
#include "platform/codec/gzip.h"

namespace SVCore::SaveData {

class BucketBase;

// Save key -> the bucket that registered it. Registering a key twice is a
// programming error and throws std::logic_error.
// Lifetime: the dictionary does not own the buckets; its owner (the save-data
// manager, which owns the buckets too) removes a bucket's keys before the
// bucket goes away.
class KeyBucketDictionary {
public:
    void Add(std::string key, BucketBase& bucket);
    BucketBase* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    std::size_t Size() const { return m_map.size(); }
    void Clear() { m_map.clear(); }
    // Forgets every key of `bucket`.
    void Remove(const BucketBase& bucket);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, BucketBase*, Hash, std::equal_to<>> m_map;
};

class BucketBase {
public:
    static constexpr const char* KEY_VERSION = "version";
    static constexpr const char* KEY_DATA = "data";
    static constexpr const char* KEY_COMPRESSED = "compressed";
    // The largest key-table JSON and the largest stored entry a bucket writes
    // or loads: what the reader inflates at most, so that nothing is written
    // that cannot be read back and a hostile entry cannot exhaust memory.
    static constexpr std::size_t MAX_STORED_BYTES = Platform::Gzip::MAX_DECOMPRESSED_BYTES;

    BucketBase() = default;
    virtual ~BucketBase() = default;
    BucketBase(const BucketBase&) = delete;
    BucketBase& operator=(const BucketBase&) = delete;

    // ---- overridable steps ----
    // Registers the bucket's keys (each with this bucket).
    virtual void AddKeys(KeyBucketDictionary& keyBucketDict);
    virtual void RemoveAnyOldKeys() {}
    virtual void TransferAnyKeysToAnotherBucket() {}
    // The bucket's key in the key-value store.
    virtual std::string GetBucketKey() const = 0;
    // Runs at the end of every load.
    virtual void ProcessDataFromDisk() {}
    virtual void HandleLegacyServerData(const Utils::JsonTable& data);
    virtual void HandleBucketServerData(const Utils::JsonTable& data);
    // The bucket's short form of a legacy full key; none when it has none.
    virtual std::optional<std::string> CutLegacyKey(std::string_view fullKey) const;
    // Takes the server's integer under param + append when it is greater than ours.
    virtual void CompareKeysGreater(const Utils::JsonTable& serverData, std::string_view param,
                                    std::string_view append);

    // ---- values ----
    // The stored value when the key is held (and sets *hasKey to true); otherwise
    // `defaultValue`, leaving *hasKey unchanged.
    Utils::JsonValue GetValue(std::string_view key, const Utils::JsonValue& defaultValue, bool* hasKey) const;
    // Pointer to the stored value, nullptr when the key is not held.
    const Utils::JsonValue* FindValue(std::string_view key) const { return m_data.Find(key); }
    void SetValue(std::string_view key, Utils::JsonValue value);
    void DeleteKey(std::string_view key);
    // Empties the bucket and deletes its store entry; the next save writes it again.
    void DeleteAll();

    // ---- storage ----
    // Writes the bucket when it is dirty; a clean bucket is not written, nor
    // is a dirty one whose key table and version are those of its last write
    // while the store still holds that write's text. A key table that cannot
    // be written, or one past MAX_STORED_BYTES, keeps the stored entry and the
    // changes pending, with a warning.
    void SaveToDisk();
    // Replaces the key table with the stored one (empty when absent, damaged
    // or past MAX_STORED_BYTES).
    void LoadFromDisk();

    // The current stored form as a table; nullopt when the key table cannot be
    // written as JSON.
    std::optional<Utils::JsonTable> BuildCompressedData() const;
    std::optional<Utils::JsonTable> GetCompressedData() const { return BuildCompressedData(); }
    // The key table held by a stored table: "data" unpacked when "compressed" is
    // true, the table itself otherwise; nullopt when it is damaged (the reason in
    // *error when given).
    static std::optional<Utils::JsonTable> BuildDecompressedData(const Utils::JsonTable& data,
                                                                 std::string* error = nullptr);

    const Utils::JsonTable& GetData() const { return m_data; }
    // Copies the server's values that we do not hold yet (local values win).
    void HandleServerData(const Utils::JsonTable* data);

    bool NeedsSaveToDisk() const { return m_needsSaveToDisk; }
    void SetRecievedServerDataFlag(bool recieved) { m_recievedRecentServerData = recieved; }
    bool GetRecievedServerDataFlag() const { return m_recievedRecentServerData; }

protected:
    // The stored form of the key table's JSON text; nullopt when compressing fails.
    static std::optional<Utils::JsonTable> CompressedFormOf(std::string_view keyTableJson);
    // The same form as its compact JSON text, the text that SaveToDisk stores.
    static std::optional<std::string> StoredFormOf(std::string_view keyTableJson);

    Utils::JsonTable m_data;
    std::set<std::string, std::less<>> m_keysToIgnoreOnServerLoad;
    bool m_needsSaveToDisk = false;
    bool m_recievedRecentServerData = false;

private:
    // The last write's key-table JSON, version and stored text, kept for key
    // tables up to REMEMBERED_BYTES: the same table and version compress to
    // the same text, so a save that would repeat it is not encoded again.
    struct LastWrite {
        std::string keyTable;
        std::string version;
        std::string stored;
    };
    static constexpr std::size_t REMEMBERED_BYTES = 256 * 1024;
    std::optional<LastWrite> m_lastWrite;
};

}  // namespace SVCore::SaveData
