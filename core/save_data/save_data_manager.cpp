/*
 * Owns the buckets and routes each typed read or write to the one that registered the key. The
 * plain key finds the bucket, while the key joined with its sub-key finds the value inside it.
 * Reads tolerate an unknown key and fall back to a default, some of them by way of a plain store
 * entry; writes and deletions throw instead. Changes reach the store in two steps, buckets first
 * and then a flush. Initialise has to run before keys resolve, since it builds both lookup tables.
 */
#include "core/save_data/save_data_manager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/save_data/buckets/bucket_ads.h"
#include "core/save_data/buckets/bucket_analytics.h"
#include "core/save_data/buckets/bucket_analytics_provider_local_storage.h"
#include "core/save_data/buckets/bucket_audio.h"
#include "core/save_data/buckets/bucket_client_ab.h"
#include "core/save_data/buckets/bucket_cross_promotion.h"
#include "core/save_data/buckets/bucket_debug.h"
#include "core/save_data/buckets/bucket_device.h"
#include "core/save_data/buckets/bucket_gdpr.h"
#include "core/save_data/buckets/bucket_haptic.h"
#include "core/save_data/buckets/bucket_products.h"
#include "core/save_data/buckets/bucket_rating.h"
#include "core/save_data/buckets/bucket_special_offer.h"
#include "core/save_data/buckets/bucket_subscription.h"
#include "core/save_data/buckets/bucket_use_stats.h"
#include "core/save_data/save_data_hooks.h"
#include "platform/storage/key_value_store.h"

namespace SVCore::SaveData {

using Utils::JsonValue;

namespace {

Platform::KeyValueStore& Store() { return Platform::KeyValueStore::Default(); }

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Decimal integer with an optional sign and surrounding blanks.
std::optional<int64_t> ParseLong(std::string_view text) {
    // The number parser takes a leading minus but neither blanks nor a plus, so both are stripped
    // first: " +42 " becomes "42".
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, otherwise "42x" would pass as 42. A number
    // beyond 64 bits fails through the error code.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// ---- set-up ----

void SaveDataManager::Initialise(IDelegate* del) {
    // Set before CreateBuckets, which reads it. Null is allowed and leaves just the built-in
    // buckets.
    m_delegate = del;
    // A repeated call starts afresh: bucket pointers handed out earlier dangle from here on, and
    // both tables are emptied before anything looks in them.
    m_buckets.clear();
    m_keyBucketDict.Clear();
    m_storageKeyBucketDict.clear();
    CreateBuckets();
    // AddBucket does not register keys, so a bucket has to be in place before this step for its
    // keys to resolve.
    CreateBucketDictionary();
    LoadFromDisk();
}

void SaveDataManager::CreateBuckets() {
    AddBucket(std::make_unique<BucketDevice>());
    AddBucket(std::make_unique<BucketUseStats>());
    AddBucket(std::make_unique<BucketDebug>());
    AddBucket(std::make_unique<BucketAds>());
    AddBucket(std::make_unique<BucketGDPR>());
    AddBucket(std::make_unique<BucketProducts>());
    AddBucket(std::make_unique<BucketSpecialOffer>());
    AddBucket(std::make_unique<BucketSubscription>());
    AddBucket(std::make_unique<BucketCrossPromotion>());
    AddBucket(std::make_unique<BucketAudio>());
    AddBucket(std::make_unique<BucketRating>());
    AddBucket(std::make_unique<BucketHaptic>());
    AddBucket(std::make_unique<BucketClientAB>());
    AddBucket(std::make_unique<BucketAnalyticsProviderLocalStorage>());
    AddBucket(std::make_unique<BucketAnalytics>());
    if (m_delegate != nullptr) {
        std::vector<BucketPtr> project;
        m_delegate->CreateProjectBuckets(project);
        // Added without permission to replace, so a project bucket whose storage key is already
        // taken is dropped and the earlier one stays.
        for (auto& bucket : project) AddBucket(std::move(bucket));
    }
}

void SaveDataManager::AddBucket(BucketPtr bucket, bool allowReplaceBucket) {
    if (!bucket) return;
    std::string key = bucket->GetBucketKey();
    auto it = m_storageKeyBucketDict.find(key);
    if (it != m_storageKeyBucketDict.end()) {
        if (!allowReplaceBucket) return;
        BucketBase* old = it->second;
        // The old bucket must still be alive here, because its keys are removed by reference to
        // it. Only after both tables have let go of it does the erase below destroy it.
        m_keyBucketDict.Remove(*old);
        it->second = bucket.get();
        std::erase_if(m_buckets, [old](const BucketPtr& b) { return b.get() == old; });
        // The replacement goes to the end of the list, so it also comes last in loading, transfer
        // and saving. Its keys are not registered here.
        m_buckets.push_back(std::move(bucket));
        return;
    }
    // The raw pointer is taken before the move below empties `bucket`; the object itself does not
    // change address.
    m_storageKeyBucketDict.emplace(std::move(key), bucket.get());
    m_buckets.push_back(std::move(bucket));
}

void SaveDataManager::CreateBucketDictionary() {
    for (const auto& bucket : m_buckets) bucket->AddKeys(m_keyBucketDict);
}

void SaveDataManager::LoadFromDisk() {
    for (const auto& bucket : m_buckets) bucket->LoadFromDisk();
    // Transfers wait until every bucket has loaded, so none works on a bucket still to be filled.
    // Old keys go last, so that a value is not removed before its transfer has run.
    TransferAnyDataBetweenBuckets();
    RemoveAnyOldKeys();
}

void SaveDataManager::TransferAnyDataBetweenBuckets() {
    for (const auto& bucket : m_buckets) bucket->TransferAnyKeysToAnotherBucket();
}

void SaveDataManager::RemoveAnyOldKeys() {
    for (const auto& bucket : m_buckets) bucket->RemoveAnyOldKeys();
}

BucketBase* SaveDataManager::GetBucketForKey(std::string_view paramKey) const { return m_keyBucketDict.Find(paramKey); }

BucketBase* SaveDataManager::GetBucketForStorageKey(std::string_view storageKey) const {
    auto it = m_storageKeyBucketDict.find(storageKey);
    return it == m_storageKeyBucketDict.end() ? nullptr : it->second;
}

// For example "LEVEL" with "7" gives "LEVEL7". That joined text is not a registered key, so bucket
// lookup must use "LEVEL" alone.
std::string SaveDataManager::FullKey(std::string_view key, std::string_view subKey) {
    std::string full(key);
    full += subKey;
    return full;
}

// The strict counterpart of GetBucketForKey, for operations that would otherwise lose data
// silently. `operation` is the verb put into the error message.
BucketBase& SaveDataManager::RequireBucket(std::string_view key, const char* operation) const {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr)
        throw std::logic_error(std::string("cannot ") + operation + " save key \"" + std::string(key) +
                               "\": no bucket registered it");
    return *bucket;
}

bool SaveDataManager::PlainStoreHas(std::string_view key) { return Store().HasKey(key); }

std::optional<std::string> SaveDataManager::WritePlain(const JsonValue& value) { return PlainObjectJson::Write(value); }

std::optional<JsonValue> SaveDataManager::ReadPlain(std::string_view text) { return PlainObjectJson::Read(text); }

// ---- typed reads ----

int32_t SaveDataManager::GetIntInternal(std::string_view key, std::string_view subKey, int32_t defaultValue) const {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return defaultValue;
    const JsonValue* v = bucket->FindValue(FullKey(key, subKey));
    // The fallback looks up the plain key without the sub-key, so each sub-key with no value of
    // its own answers the same plain entry.
    if (v == nullptr) return PlainStoreHas(key) ? Store().GetInt(key, defaultValue) : defaultValue;
    if (v->IsInt()) return v->AsInt();
    // A long is narrowed only when it fits: 2147483647 is returned, 2147483648 gives the default.
    if (v->IsLong() && v->AsLong() >= std::numeric_limits<int32_t>::min() &&
        v->AsLong() <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(v->AsLong());
    return defaultValue;
}

bool SaveDataManager::GetBoolInternal(std::string_view key, std::string_view subKey, bool defaultValue) const {
    // Only a stored 1 reads as true. A stored 2 reads as false even when the default is true,
    // while a value that is no usable integer gives the default.
    return GetIntInternal(key, subKey, defaultValue ? 1 : 0) == 1;
}

float SaveDataManager::GetFloatInternal(std::string_view key, std::string_view subKey, float defaultValue) const {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return defaultValue;
    const JsonValue* v = bucket->FindValue(FullKey(key, subKey));
    if (v == nullptr) return PlainStoreHas(key) ? Store().GetFloat(key, defaultValue) : defaultValue;
    if (auto d = v->ToDouble()) return static_cast<float>(*d);
    // Text is accepted as well as numbers: "1.5" reads as 1.5, and "1.5x" gives the default.
    if (const auto* s = v->GetString()) return ParseFloat(*s).value_or(defaultValue);
    return defaultValue;
}

std::optional<std::string> SaveDataManager::GetStringInternal(std::string_view key, std::string_view subKey,
                                                              std::optional<std::string_view> defaultValue) const {
    auto fallback = [&]() -> std::optional<std::string> {
        if (!defaultValue) return std::nullopt;
        return std::string(*defaultValue);
    };
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return fallback();
    const JsonValue* v = bucket->FindValue(FullKey(key, subKey));
    if (v == nullptr) {
        if (!PlainStoreHas(key)) return fallback();
        return Store().GetString(key, defaultValue.value_or(std::string_view{}));
    }
    // A stored none is an answer in itself and wins over the default, which serves only missing
    // values and values of another type.
    if (v->IsNone()) return std::nullopt;
    if (const auto* s = v->GetString()) return *s;
    return fallback();
}

int64_t SaveDataManager::GetLongInternal(std::string_view key, std::string_view subKey, int64_t defaultValue) const {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return defaultValue;
    const JsonValue* v = bucket->FindValue(FullKey(key, subKey));
    // Unlike the int, float and string reads, this one does not consult the plain store.
    if (v == nullptr) return defaultValue;
    // Longs are kept as text, so a stored JSON number gives the default. Text that does not parse,
    // such as "12x", gives 0 and not the default.
    if (const auto* s = v->GetString()) return ParseLong(*s).value_or(0);
    return defaultValue;
}

// ---- typed writes ----

void SaveDataManager::SetValue(std::string_view key, std::string_view subKey, JsonValue value) {
    // An unregistered key throws in RequireBucket, before any bucket is changed.
    RequireBucket(key, "write").SetValue(FullKey(key, subKey), std::move(value));
}

void SaveDataManager::SetIntInternal(std::string_view key, std::string_view subKey, int32_t value) {
    SetValue(key, subKey, JsonValue(value));
}

void SaveDataManager::SetBoolInternal(std::string_view key, std::string_view subKey, bool value) {
    // Kept as the integer 1 or 0, the form GetBoolInternal compares against.
    SetValue(key, subKey, JsonValue(static_cast<int32_t>(value ? 1 : 0)));
}

void SaveDataManager::SetFloatInternal(std::string_view key, std::string_view subKey, float value) {
    SetValue(key, subKey, JsonValue(value));
}

void SaveDataManager::SetStringInternal(std::string_view key, std::string_view subKey,
                                        std::optional<std::string_view> value) {
    // Storing none differs from deleting: a later read answers nullopt, whereas a deleted key
    // falls back to the plain entry or the default.
    SetValue(key, subKey, value ? JsonValue(*value) : JsonValue());
}

void SaveDataManager::SetLongInternal(std::string_view key, std::string_view subKey, int64_t value) {
    // Must stay text, because GetLongInternal parses only strings.
    SetValue(key, subKey, JsonValue(std::to_string(value)));
}

// ---- deletion ----

void SaveDataManager::DeleteKeyInternal(std::string_view key, std::string_view subKey) {
    // A plain store entry under `key` survives this, so a later int, float or string read can
    // still answer it.
    RequireBucket(key, "delete").DeleteKey(FullKey(key, subKey));
}

void SaveDataManager::DeleteKeyInternal(std::string_view key) {
    RequireBucket(key, "delete").DeleteKey(key);
    // Without this, the next read would miss in the bucket and bring the value back from the plain
    // store.
    if (Store().HasKey(key)) Store().DeleteKey(key);
}

void SaveDataManager::DeleteAll() {
    for (const auto& bucket : m_buckets) bucket->DeleteAll();
}

// ---- writing ----

void SaveDataManager::SaveToDisk() {
    for (const auto& bucket : m_buckets) bucket->SaveToDisk();
}

bool SaveDataManager::Save() {
    // Has to come before the flush, which can only write what the buckets have already handed to
    // the store.
    SaveToDisk();
    if (Store().Flush()) return true;
    // A store that cannot write its file said so once already.
    if (Store().GetAccess() == Platform::KeyValueStore::Access::Writable)
        SaveDataHooks::Warning("the key-value store could not be flushed; saved buckets stay pending");
    return false;
}

Platform::KeyValueStore::Access SaveDataManager::GetStoreAccess() const { return Store().GetAccess(); }

bool SaveDataManager::HasUnsavedChanges() const { return Store().HasPendingChanges(); }

bool SaveDataManager::SaveAndCheckpoint() {
    const bool saved = Save();
    // Runs even when the save failed, and its outcome does not alter the answer.
    Store().Checkpoint();
    return saved;
}

bool SaveDataManager::DoOnApplicationPause(bool pause) {
    if (!pause) return true;
    return SaveAndCheckpoint();
}

std::string SaveDataManager::CutLegacyKey(std::string_view fullKey) const {
    // Buckets are asked in list order and the first non-empty result wins. An empty cut counts as
    // no match, and a key that no bucket cuts comes back unchanged.
    for (const auto& bucket : m_buckets) {
        auto cut = bucket->CutLegacyKey(fullKey);
        if (cut && !cut->empty()) return *cut;
    }
    return std::string(fullKey);
}

}  // namespace SVCore::SaveData
