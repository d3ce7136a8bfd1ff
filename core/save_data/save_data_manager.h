#pragma once
// Save data: typed values under text keys, grouped into buckets that each
// live in one entry of the persistent key-value store. Every key belongs to
// the bucket that registered it; a value may carry a sub-key, appended to the
// key without a separator. Reads and writes work on memory; SaveToDisk writes
// the changed buckets back.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/save_data/buckets/bucket_base.h"
#include "core/save_data/plain_object_json.h"
#include "core/handles/handle_target.h"
#include "core/json/json_value.h"
#include "platform/storage/key_value_store.h"

namespace SVCore::SaveData {

// The manager is the one owner of its buckets; everything else holds a
// BucketBase* that stays valid while the manager lives and the bucket is not
// replaced (AddBucket with allowReplaceBucket).
using BucketPtr = std::unique_ptr<BucketBase>;

// Reached by others through handles (HandleTarget), which read as none once it is deleted.
class SaveDataManager : public HandleTarget {
public:
    // The game's source of extra buckets.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // Appends the game's buckets to `bucketsToAdd`.
        virtual void CreateProjectBuckets(std::vector<BucketPtr>& bucketsToAdd) = 0;
    };

    // Stored shape of a list: {"savedList":[...]}.
    template <class T>
    struct ListSaveHolder {
        std::vector<T> savedList;
    };
    // Stored shape of a dictionary: {"key":[...],"value":[...]}.
    template <class K, class V>
    struct TemplateDictionary {
        std::vector<K> key;
        std::vector<V> value;
    };

    SaveDataManager() = default;
    virtual ~SaveDataManager() = default;
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    // Creates the buckets, registers their keys and loads them from the store.
    void Initialise(IDelegate* del);

    virtual bool WantsServerTransfer() const { return false; }
    virtual void CreateBuckets();
    virtual void TransferAnyDataBetweenBuckets();

    // Adds a bucket under its storage key; a second bucket with the same storage
    // key replaces the first only when `allowReplaceBucket` (the first is then
    // destroyed and its keys no longer resolve), else is ignored.
    void AddBucket(BucketPtr bucket, bool allowReplaceBucket = false);
    // Every bucket registers its keys; a key registered twice throws std::logic_error.
    void CreateBucketDictionary();
    void LoadFromDisk();
    void RemoveAnyOldKeys();

    // The bucket that registered `paramKey` (a plain key, never with a sub-key).
    BucketBase* GetBucketForKey(std::string_view paramKey) const;
    BucketBase* GetBucketForStorageKey(std::string_view storageKey) const;
    const std::vector<BucketPtr>& GetBuckets() const { return m_buckets; }

    // The key under which a value is kept inside its bucket.
    static std::string FullKey(std::string_view key, std::string_view subKey);

    // ---- typed reads: a key no bucket registered answers the default ----
    int32_t GetIntInternal(std::string_view key, std::string_view subKey, int32_t defaultValue) const;
    bool GetBoolInternal(std::string_view key, std::string_view subKey, bool defaultValue) const;
    float GetFloatInternal(std::string_view key, std::string_view subKey, float defaultValue) const;
    std::optional<std::string> GetStringInternal(std::string_view key, std::string_view subKey,
                                                 std::optional<std::string_view> defaultValue) const;
    int64_t GetLongInternal(std::string_view key, std::string_view subKey, int64_t defaultValue) const;

    // ---- typed writes: a key no bucket registered throws std::logic_error ----
    void SetIntInternal(std::string_view key, std::string_view subKey, int32_t value);
    void SetBoolInternal(std::string_view key, std::string_view subKey, bool value);
    void SetFloatInternal(std::string_view key, std::string_view subKey, float value);
    // Stores the text, or none.
    void SetStringInternal(std::string_view key, std::string_view subKey, std::optional<std::string_view> value);
    // Stores the value's decimal text.
    void SetLongInternal(std::string_view key, std::string_view subKey, int64_t value);
    void SetLong(std::string_view key, std::string_view subKey, int64_t value) { SetLongInternal(key, subKey, value); }
    void SetValue(std::string_view key, std::string_view subKey, Utils::JsonValue value);

    int32_t GetInt(std::string_view key, std::string_view subKey, int32_t defaultValue) const {
        return GetIntInternal(key, subKey, defaultValue);
    }
    bool GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const {
        return GetBoolInternal(key, subKey, defaultValue);
    }
    float GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const {
        return GetFloatInternal(key, subKey, defaultValue);
    }
    std::optional<std::string> GetString(std::string_view key, std::string_view subKey,
                                         std::optional<std::string_view> defaultValue) const {
        return GetStringInternal(key, subKey, defaultValue);
    }
    int64_t GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const {
        return GetLongInternal(key, subKey, defaultValue);
    }
    void SetInt(std::string_view key, std::string_view subKey, int32_t value) { SetIntInternal(key, subKey, value); }
    void SetBool(std::string_view key, std::string_view subKey, bool value) { SetBoolInternal(key, subKey, value); }
    void SetFloat(std::string_view key, std::string_view subKey, float value) { SetFloatInternal(key, subKey, value); }
    void SetString(std::string_view key, std::string_view subKey, std::optional<std::string_view> value) {
        SetStringInternal(key, subKey, value);
    }

    // ---- lists and dictionaries, kept as text in the plain-object JSON form ----
    // An empty list when nothing is stored or the stored text cannot be read.
    template <class T>
    std::vector<T> GetList(std::string_view key, std::string_view subKey) const;
    // Stores nothing when the list cannot be written.
    template <class T>
    void SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list);
    // Entries in stored order; reading stops at a repeated key or a missing value.
    template <class K, class V, class Map = std::map<K, V>>
    Map GetDictionary(std::string_view key, std::string_view subKey) const;
    // Any map-like range of pairs, stored in its enumeration order.
    template <class Map>
    void SetDictionary(std::string_view key, std::string_view subKey, const Map& dictionary);

    // ---- deletion ----
    // Removes the full key from its bucket; the plain store entry is not touched.
    void DeleteKey(std::string_view key, std::string_view subKey) { DeleteKeyInternal(key, subKey); }
    void DeleteKeyInternal(std::string_view key, std::string_view subKey);
    // Removes the key from its bucket and the plain store entry of the same key.
    void DeleteKeyInternal(std::string_view key);
    void DeleteAll();

    // ---- writing ----
    // Writes every dirty bucket to the store (no flush).
    void SaveToDisk();
    // SaveToDisk, then flushes the store; false when the flush failed (the
    // changes stay pending in the store for the next flush).
    bool Save();
    // Whether saves reach the store's file (the store says so once when they
    // cannot); for start-up and reports.
    Platform::KeyValueStore::Access GetStoreAccess() const;
    // True while saved buckets wait in the store for a flush that can write them.
    bool HasUnsavedChanges() const;
    // Save(), then the store's log moved into its main file (a checkpoint):
    // after a pause or a quit the process may be killed, and a file with no
    // log to replay cannot lose those saves to a damaged log. Answers Save()'s
    // result: a checkpoint that cannot run now leaves the saves durable in
    // the log, and a later one moves them.
    bool SaveAndCheckpoint();
    // On pause: SaveAndCheckpoint(). On resume: nothing (answers true).
    bool DoOnApplicationPause(bool pause);
    bool DoOnApplicationQuit() { return SaveAndCheckpoint(); }

    std::string CutLegacyKey(std::string_view fullKey) const;
    void MoveStuffFromDefaultBucket() {}

private:
    BucketBase& RequireBucket(std::string_view key, const char* operation) const;
    static bool PlainStoreHas(std::string_view key);
    static std::optional<std::string> WritePlain(const Utils::JsonValue& value);
    static std::optional<Utils::JsonValue> ReadPlain(std::string_view text);
    // The elements of the list member `name` (empty when the member is absent or
    // null); nullopt when it is not a list or an element has another type.
    template <class T>
    static std::optional<std::vector<T>> ReadElements(const Utils::JsonTable& holder, std::string_view name);

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    // Not owned: called only inside Initialise (to add the game's buckets), so
    // the delegate needs to outlive that call only and is never called later.
    IDelegate* m_delegate = nullptr;
    KeyBucketDictionary m_keyBucketDict;
    // Storage key -> bucket, both owned by m_buckets.
    std::unordered_map<std::string, BucketBase*, Hash, std::equal_to<>> m_storageKeyBucketDict;
    std::vector<BucketPtr> m_buckets;
};

// ---- template members ----

template <class T>
std::optional<std::vector<T>> SaveDataManager::ReadElements(const Utils::JsonTable& holder, std::string_view name) {
    std::vector<T> out;
    const Utils::JsonValue* member = holder.Find(name);
    if (member == nullptr || member->IsNone()) return out;
    const Utils::JsonList* list = member->GetList();
    if (list == nullptr) return std::nullopt;
    out.reserve(list->size());
    for (const auto& element : *list) {
        auto v = PlainJsonTraits<T>::FromJson(element);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
    }
    return out;
}

template <class T>
std::vector<T> SaveDataManager::GetList(std::string_view key, std::string_view subKey) const {
    std::vector<T> result;
    auto text = GetStringInternal(key, subKey, "");
    if (!text || text->empty()) return result;
    auto tree = ReadPlain(*text);
    if (!tree || !tree->IsTable()) return result;
    auto read = ReadElements<T>(tree->AsTable(), "savedList");
    if (!read) return result;
    return std::move(*read);
}

template <class T>
void SaveDataManager::SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list) {
    RequireBucket(key, "write");
    Utils::JsonList elements;
    elements.reserve(list.size());
    for (const auto& e : list) elements.push_back(PlainJsonTraits<T>::ToJson(e));
    Utils::JsonTable holder;
    holder.Set("savedList", Utils::JsonValue(std::move(elements)));
    auto text = WritePlain(Utils::JsonValue(std::move(holder)));
    if (!text) return;
    SetValue(key, subKey, Utils::JsonValue(std::move(*text)));
}

template <class K, class V, class Map>
Map SaveDataManager::GetDictionary(std::string_view key, std::string_view subKey) const {
    Map result;
    auto text = GetStringInternal(key, subKey, "");
    if (!text || text->empty()) return result;
    auto tree = ReadPlain(*text);
    if (!tree || !tree->IsTable()) return result;
    auto keys = ReadElements<K>(tree->AsTable(), "key");
    auto values = ReadElements<V>(tree->AsTable(), "value");
    if (!keys || !values) return result;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        if (i >= values->size()) break;
        if (!result.emplace((*keys)[i], (*values)[i]).second) break;
    }
    return result;
}

template <class Map>
void SaveDataManager::SetDictionary(std::string_view key, std::string_view subKey, const Map& dictionary) {
    using K = std::remove_cv_t<typename Map::value_type::first_type>;
    using V = typename Map::value_type::second_type;
    RequireBucket(key, "write");
    Utils::JsonList keys;
    Utils::JsonList values;
    for (const auto& [k, v] : dictionary) {
        keys.push_back(PlainJsonTraits<K>::ToJson(k));
        values.push_back(PlainJsonTraits<V>::ToJson(v));
    }
    Utils::JsonTable holder;
    holder.Set("key", Utils::JsonValue(std::move(keys)));
    holder.Set("value", Utils::JsonValue(std::move(values)));
    auto text = WritePlain(Utils::JsonValue(std::move(holder)));
    if (!text) return;
    SetValue(key, subKey, Utils::JsonValue(std::move(*text)));
}

}  // namespace SVCore::SaveData
