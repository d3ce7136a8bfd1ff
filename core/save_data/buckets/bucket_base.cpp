/*
 * Keeps a save bucket's values in a JSON table and moves them to and from the platform's key-value
 * store. Changing a value marks the table as pending; SaveToDisk writes only then, wrapping the
 * gzipped Base64 text with the application version, and LoadFromDisk unpacks it before the
 * bucket's own processing step. Server data passes through the same unpacking and fills in what
 * the bucket lacks. A separate dictionary finds the bucket that owns a key.
 */
#include "core/save_data/buckets/bucket_base.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/save_data/save_data_codec.h"
#include "core/save_data/save_data_hooks.h"
#include "platform/codec/crypto.h"
#include "platform/storage/key_value_store.h"

namespace SVCore::SaveData {

using Utils::JsonTable;
using Utils::JsonValue;

// ---- KeyBucketDictionary ----

void KeyBucketDictionary::Add(std::string key, BucketBase& bucket) {
    // Without this test emplace would silently keep the first owner of a duplicate key.
    if (m_map.find(key) != m_map.end())
        throw std::logic_error("save key registered twice: " + key);
    // Only a plain pointer is kept, so a bucket has to be removed before it is destroyed.
    m_map.emplace(std::move(key), &bucket);
}

BucketBase* KeyBucketDictionary::Find(std::string_view key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : it->second;
}

void KeyBucketDictionary::Remove(const BucketBase& bucket) {
    std::erase_if(m_map, [&bucket](const auto& entry) { return entry.second == &bucket; });
}

// ---- overridable steps ----

void BucketBase::AddKeys(KeyBucketDictionary&) {}
void BucketBase::HandleLegacyServerData(const JsonTable&) {}
void BucketBase::HandleBucketServerData(const JsonTable&) {}
std::optional<std::string> BucketBase::CutLegacyKey(std::string_view) const { return std::nullopt; }

namespace {
// Widens both integer kinds to 64 bits so they compare with each other; other types give none.
std::optional<int64_t> IntegerOf(const JsonValue* v) {
    if (v == nullptr) return std::nullopt;
    if (v->IsInt()) return v->AsInt();
    if (v->IsLong()) return v->AsLong();
    return std::nullopt;
}
}  // namespace

// Takes the server's value only when both sides hold integers and the server's is larger. With
// "level" and "_2" the key is "level_2": server 7 against local 5 stores 7, while a tie or a key
// missing on either side changes nothing.
void BucketBase::CompareKeysGreater(const JsonTable& serverData, std::string_view param, std::string_view append) {
    std::string key = std::string(param) + std::string(append);
    const JsonValue* server = serverData.Find(key);
    auto serverInt = IntegerOf(server);
    auto localInt = IntegerOf(m_data.Find(key));
    if (serverInt && localInt && *serverInt > *localInt) SetValue(key, *server);
}

// ---- values ----

JsonValue BucketBase::GetValue(std::string_view key, const JsonValue& defaultValue, bool* hasKey) const {
    // On a miss hasKey is not written, so the caller must set it to false beforehand.
    if (const JsonValue* v = m_data.Find(key)) {
        if (hasKey) *hasKey = true;
        return *v;
    }
    return defaultValue;
}

void BucketBase::SetValue(std::string_view key, JsonValue value) {
    m_data.Set(std::string(key), std::move(value));
    m_needsSaveToDisk = true;
}

void BucketBase::DeleteKey(std::string_view key) {
    if (m_data.Erase(key)) m_needsSaveToDisk = true;
}

void BucketBase::DeleteAll() {
    m_data.Clear();
    // The stored entry goes at once; the pending mark makes the next save write an empty table.
    Platform::KeyValueStore::Default().DeleteKey(GetBucketKey());
    m_needsSaveToDisk = true;
}

// ---- storage ----

namespace {
// The table's compact JSON. The writer takes a value, so the table is lent to
// one and taken back (even when the writer throws) rather than copied.
std::optional<std::string> KeyTableJson(JsonTable& table) {
    struct Lent {
        JsonTable& table;
        JsonValue value;
        ~Lent() { table = std::move(value.AsTable()); }
    } lent{table, JsonValue(std::move(table))};
    // The result is built before lent is destroyed, so the table is whole again when the caller
    // receives the text.
    return SaveDataCodec::Encode(lent.value);
}
}  // namespace

std::optional<JsonTable> BucketBase::CompressedFormOf(std::string_view keyTableJson) {
    auto compressed = SaveDataCodec::Compress(keyTableJson);
    if (!compressed) return std::nullopt;
    JsonTable table;
    table.Set(KEY_VERSION, JsonValue(SaveDataHooks::ApplicationVersion()));
    table.Set(KEY_COMPRESSED, JsonValue(true));
    table.Set(KEY_DATA, JsonValue(std::move(*compressed)));
    return table;
}

std::optional<std::string> BucketBase::StoredFormOf(std::string_view keyTableJson) {
    // The JSON of CompressedFormOf's table, written directly: the Base64 text
    // needs no escapes, so it is encoded straight into the output rather than
    // copied into a table and scanned again by the writer.
    auto version = SaveDataCodec::Encode(JsonValue(SaveDataHooks::ApplicationVersion()));
    if (!version) return std::nullopt;
    std::string out;
    // Room for a key table that compresses to half or better (a larger one
    // grows once, to the exact size).
    const std::size_t guess = std::min<std::size_t>(keyTableJson.size() / 2 + 64, 1024 * 1024);
    // For a key table of 1000 bytes the guess is 564; the upper bound keeps a very large table
    // from reserving a matching amount of memory up front.
    out.reserve(version->size() + 48 + Platform::Crypto::Base64EncodedSize(guess));
    out += "{\"";
    out += KEY_VERSION;
    out += "\":";
    out += *version;
    out += ", \"";
    out += KEY_COMPRESSED;
    out += "\":true, \"";
    out += KEY_DATA;
    out += "\":\"";
    // A failure may leave out half written, so it is dropped and the caller falls back to the
    // plain form.
    if (!SaveDataCodec::AppendCompressed(keyTableJson, out)) return std::nullopt;
    out += "\"}";
    return out;
}

std::optional<JsonTable> BucketBase::BuildCompressedData() const {
    auto text = SaveDataCodec::Encode(JsonValue(m_data));
    if (!text) return std::nullopt;
    return CompressedFormOf(*text);
}

void BucketBase::SaveToDisk() {
    if (!m_needsSaveToDisk) return;
    // In every refusal below the stored entry stays as it is and the changes
    // pending, rather than good data being replaced by nothing or by an entry
    // that can never be read back.
    auto keyTable = KeyTableJson(m_data);
    if (!keyTable) {
        SaveDataHooks::Warning("save bucket " + GetBucketKey() + " holds a value that cannot be written; not saved");
        return;
    }
    Platform::KeyValueStore& store = Platform::KeyValueStore::Default();
    const std::string key = GetBucketKey();
    std::string version = SaveDataHooks::ApplicationVersion();
    // The version is compared as well because it is part of the stored text: after an update the
    // same values are written anew.
    if (m_lastWrite && m_lastWrite->keyTable == *keyTable && m_lastWrite->version == version) {
        // Set again to what it held: the text is the last write's (rewritten
        // only when the store no longer holds it, e.g. after a deletion).
        if (store.GetString(key) != m_lastWrite->stored) store.SetString(key, m_lastWrite->stored);
        m_needsSaveToDisk = false;
        return;
    }
    // Forgotten before the new attempt; if that is refused, the next save just builds its text
    // again.
    m_lastWrite.reset();
    std::optional<std::string> output;
    bool compressed = false;
    // The limit applies to the unpacked JSON first, so an oversized table is refused even if it
    // would compress well.
    if (keyTable->size() <= MAX_STORED_BYTES) {
        output = StoredFormOf(*keyTable);
        compressed = output.has_value();
        if (!output) output = *keyTable;  // the plain form
    }
    // Checked again because Base64 turns 3 bytes into 4: a table that hardly compresses can fit
    // before wrapping and exceed the limit after it.
    if (!output || output->size() > MAX_STORED_BYTES) {
        SaveDataHooks::Warning("save bucket " + GetBucketKey() + " is larger than " +
                               std::to_string(MAX_STORED_BYTES) + " bytes of JSON and could not be read back; not saved");
        return;
    }
    store.SetString(key, *output);
    m_needsSaveToDisk = false;
    // Large tables are not remembered, which bounds the memory held between saves. The moves come
    // last because the texts are still needed above.
    if (compressed && keyTable->size() <= REMEMBERED_BYTES)
        m_lastWrite = LastWrite{std::move(*keyTable), std::move(version), std::move(*output)};
}

std::optional<JsonTable> BucketBase::BuildDecompressedData(const JsonTable& data, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<JsonTable> {
        if (error) *error = why;
        return std::nullopt;
    };
    const JsonValue* compressed = data.Find(KEY_COMPRESSED);
    // A table without the mark, or with it set to false, is already plain and is returned
    // unchanged; this is how the plain form written by SaveToDisk loads.
    if (compressed == nullptr) return data;
    if (!compressed->IsBool()) return fail("\"compressed\" is not a boolean");
    if (!compressed->AsBool()) return data;
    const JsonValue* packed = data.Find(KEY_DATA);
    if (packed == nullptr) return fail("\"data\" is missing");
    const auto* packedText = packed->GetString();
    if (packedText == nullptr) return fail("\"data\" is not a text");
    auto text = SaveDataCodec::Decompress(*packedText);
    if (!text) return fail("\"data\" is not Base64 of a gzip stream");
    auto decoded = SaveDataCodec::Decode(*text);
    if (!decoded || !decoded->IsTable()) return fail("\"data\" does not hold a JSON object");
    return std::move(decoded->AsTable());
}

void BucketBase::LoadFromDisk() {
    const std::string key = GetBucketKey();
    const std::string stored = Platform::KeyValueStore::Default().GetString(key, "");
    m_data.Clear();
    // A missing entry reads as empty text and leaves the table empty without a warning.
    if (!stored.empty()) {
        std::string error;
        std::optional<JsonValue> decoded;
        // The size is tested before decoding, so an oversized text is never parsed.
        if (stored.size() > MAX_STORED_BYTES) {
            error = "the stored entry is larger than " + std::to_string(MAX_STORED_BYTES) + " bytes";
        } else if (decoded = SaveDataCodec::Decode(stored); !decoded || !decoded->IsTable()) {
            error = "the stored text is not a JSON object";
        } else if (auto table = BuildDecompressedData(decoded->AsTable(), &error)) {
            m_data = std::move(*table);
        }
        if (!error.empty()) SaveDataHooks::Warning("save bucket " + key + " is damaged and starts empty: " + error);
    }
    // Runs after a missing or damaged entry too, so an override must cope with an empty table.
    ProcessDataFromDisk();
}

void BucketBase::HandleServerData(const JsonTable* data) {
    if (data == nullptr) return;
    auto table = BuildDecompressedData(*data);
    if (!table) return;
    for (const auto& [key, value] : *table) {
        // Local values win: with coins 5 here and coins 9, level 3 from the server, coins stays 5
        // and level becomes 3.
        if (m_data.Contains(key) || m_keysToIgnoreOnServerLoad.count(key) != 0) continue;
        SetValue(key, value);
    }
    // Receives the whole table, skipped keys included, so an override can still let a larger
    // server number win through CompareKeysGreater.
    HandleBucketServerData(*table);
}

}  // namespace SVCore::SaveData
