/*
 * Turns one server answer into an ordered list of hit ids and a set of helper ids, while the
 * records themselves go into the shared cache. The handler also keeps the cache items in a
 * fallback map of its own, so a read tries the live cache first and still succeeds after the cache
 * has dropped the entry. A handler is filled from JSON, from records already cached, or from a
 * cache file; the last way needs FromSerialized first and HandlePostDeserialize once the cache
 * holds its records. The cache is reached through a handle that can come back null, so each use
 * tests it first.
 */
#include "backend/cache/response_object_handler.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "backend/events/server_events.h"
#include "backend/model/server_object_factory.h"

namespace SVServer::Server {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonValue;

namespace {

bool IsStandardProperty(std::string_view name) {
    for (std::string_view standard : ResponseObjectHandler::s_standardServerProperties) {
        if (standard == name) return true;
    }
    return false;
}

// An absent member and one that is not text both give none; an empty text still counts as present.
std::optional<std::string> TextMember(const SVCore::Utils::JsonTable& table, std::string_view key) {
    const JsonValue* value = table.Find(key);
    const auto* text = value ? value->GetString() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// A new record of the entry's "object_type", parsed in full; none for an
// unregistered type.
ResponseObjectHandler::Record BuildRecord(SVCore::Utils::JsonTable&& entry) {
    const JsonValue* type = entry.Find("object_type");
    const auto* typeText = type ? type->GetString() : nullptr;
    // typeText points into entry, so the factory has to be asked before entry is moved into
    // ParseResponse. A missing or non-text type also gives no record, and entry is then left
    // unmoved.
    auto record = typeText ? ServerObjectFactory::CreateInstance(*typeText) : nullptr;
    if (record) record->ParseResponse(std::move(entry), true);
    return record;
}

}  // namespace

// Answers the position of `id` in m_items, whether it was held before or has just been appended.
// The hash is computed once and serves both the look-up and the placing.
std::size_t ResponseObjectHandler::IdSet::FindOrAdd(const std::string& id, bool& added) {
    const std::size_t hash = Hash(id);
    const std::size_t held = Find(id, hash);
    added = held == NOT_FOUND;
    if (!added) return held;
    m_items.push_back(id);
    // Keeps the table at most half full, which guarantees the free slot that ends the probing in
    // Find. With 16 slots the ninth id makes 16 < 18, and SlotsFor(9) gives 32. Rebuild already
    // places the new id, so Place runs only in the other case.
    if (m_slots.size() < m_items.size() * 2) Rebuild(SlotsFor(m_items.size()));
    else Place(m_items.size() - 1, hash);
    return m_items.size() - 1;
}

// `count` is the total wanted, not the number to add, which is why ParseHits passes the current
// size plus the new ids.
void ResponseObjectHandler::IdSet::Reserve(std::size_t count) {
    m_items.reserve(count);
    if (m_slots.size() < count * 2) Rebuild(SlotsFor(count));
}

// The result must be a power of two, because probing wraps with `size - 1` as a bit mask. For 100
// ids the loop runs 16, 32, 64, 128 and stops at 256, the first value not below 200.
std::size_t ResponseObjectHandler::IdSet::SlotsFor(std::size_t count) {
    std::size_t n = 16;
    while (n < count * 2) n *= 2;
    return n;
}

bool ResponseObjectHandler::IdSet::Remove(const std::string& id) {
    const std::size_t item = IndexOf(id);
    if (item == NOT_FOUND) return false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(item));
    // Erasing moves each later id down by one, so the positions stored in the slots no longer
    // match and the whole index is built again at the same size. A removal therefore costs time in
    // proportion to the set, but the order of the other ids is kept.
    Rebuild(m_slots.size());
    return true;
}

std::size_t ResponseObjectHandler::IdSet::Find(std::string_view id, std::size_t hash) const {
    if (m_slots.empty()) return NOT_FOUND;
    const std::size_t mask = m_slots.size() - 1;
    // Starts at the slot given by the low bits of the hash and steps forward, wrapping at the end,
    // until it meets the id or a free slot. There is no other exit, so a table without a free slot
    // would loop forever on an absent id.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.item == 0) return NOT_FOUND;
        // The slot keeps only 32 bits of the hash. Equal bits merely avoid most text comparisons;
        // the comparison with the stored id decides.
        if (slot.hash == static_cast<uint32_t>(hash) && m_items[slot.item - 1] == id) return slot.item - 1;
    }
}

// Does not look for an equal id, so the caller must know that it is absent and that the table has
// a free slot.
void ResponseObjectHandler::IdSet::Place(std::size_t item, std::size_t hash) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].item != 0) i = (i + 1) & mask;
    // The position is stored plus one, so that 0 can mean a free slot: the first id is held as 1,
    // and Find subtracts the one again.
    m_slots[i] = Slot{static_cast<uint32_t>(item + 1), static_cast<uint32_t>(hash)};
}

void ResponseObjectHandler::IdSet::Rebuild(std::size_t slotCount) {
    // m_items is the source of truth and the slots only an index to it, so they can be thrown away
    // and refilled. slotCount must be a power of two larger than the number of ids.
    m_slots.assign(slotCount, Slot{});
    for (std::size_t i = 0; i < m_items.size(); ++i) Place(i, Hash(m_items[i]));
}

// ---- Construction ----

ResponseObjectHandler::ResponseObjectHandler(ServerCache& cache) : m_cache(cache.GetHandle()) {}

ResponseObjectHandler::ResponseObjectHandler(JsonTable resourceData, ServerCache& cache)
    : m_creationTime(cache.GetServerAdjustedEpochTimeMills()), m_cache(cache.GetHandle()) {
    // resourceData is the constructor's own value, because parsing rearranges it and moves the
    // entries out. m_creationTime and m_cache are already set here, and the parsing needs the
    // cache handle.
    ParseResponseData(resourceData);
}

ResponseObjectHandler::ResponseObjectHandler(const std::vector<Record>& hits,
                                             const std::optional<std::vector<Record>>& helperObjects,
                                             ServerCache& cache)
    : ResponseObjectHandler(hits, helperObjects, cache, cache.GetServerAdjustedEpochTimeMills()) {}

ResponseObjectHandler::ResponseObjectHandler(const std::vector<Record>& hits,
                                             const std::optional<std::vector<Record>>& helperObjects,
                                             ServerCache& cache, int64_t createdOnTime)
    : m_creationTime(createdOnTime), m_cache(cache.GetHandle()) {
    BuildFromCache(hits, helperObjects);
}

// ---- Reading an answer ----

bool ResponseObjectHandler::CheckForNonStandardObject(const JsonTable& resourceData) {
    // More than three members counts as non-standard even when the mandatory ones are all there,
    // because the extra ones may be records at the top level that have to be sorted into the
    // helpers.
    if (resourceData.Size() > 3) return true;
    for (std::string_view mandatory : s_mandatoryServerProperties) {
        if (!resourceData.Contains(mandatory)) return true;
    }
    return false;
}

// Rewrites a flat answer into the hits, order and helper_objects form that the parsers expect.
// With object_id "a1" and top-level members "a1" and "b2", neither a standard name, "a1" moves
// into hits and is appended to order, while "b2" ends up in helper_objects.
void ResponseObjectHandler::FixNonStandardObject(JsonTable& resourceData) {
    if (!resourceData.Contains("hits")) resourceData.Set("hits", JsonTable());
    if (!resourceData.Contains("order")) resourceData.Set("order", JsonList());
    if (!resourceData.Contains("helper_objects")) resourceData.Set("helper_objects", JsonTable());

    if (auto id = TextMember(resourceData, "object_id"); id && !IsStandardProperty(*id)) {
        // These pointers reach into resourceData, so they are taken after the Set calls above, and
        // the Erase below comes last: adding or removing members can move the others.
        JsonTable* hits = resourceData.Find("hits")->GetTable();
        JsonList* order = resourceData.Find("order")->GetList();
        if (hits && order) {
            JsonValue* named = resourceData.Find(*id);
            // If the answer names an object but has no member for it, a null is stored. ParseHits
            // then lists the id in the order without building a record.
            hits->Set(*id, named ? std::move(*named) : JsonValue());
            order->emplace_back(*id);
            resourceData.Erase(*id);
        }
    }

    JsonValue* helpersValue = resourceData.Find("helper_objects");
    if (!helpersValue->IsTable()) return;
    JsonTable helpers = std::move(helpersValue->AsTable());
    JsonTable standard;
    for (auto& [name, value] : resourceData) {
        // The helpers were moved out before the loop, so this member is an emptied shell. The
        // collected helpers are set again after the loop.
        if (name == "helper_objects") continue;
        if (IsStandardProperty(name)) {
            standard.Set(name, std::move(value));
        } else {
            helpers.Set(name, std::move(value));
        }
    }
    standard.Set("helper_objects", std::move(helpers));
    resourceData = std::move(standard);
}

void ResponseObjectHandler::ParseResponseData(JsonTable& resourceData) {
    if (CheckForNonStandardObject(resourceData)) FixNonStandardObject(resourceData);
    // Read before extra_data, whose own creation_key, if it is text, replaces this one.
    m_creationKey = TextMember(resourceData, "creation_key");
    ParseHits(resourceData);
    ParseHelperObjects(resourceData);
    ParseExtraData(resourceData);
}

void ResponseObjectHandler::ParseHits(JsonTable& resourceData) {
    ServerCache* cache = m_cache.Get();
    JsonValue* hitsValue = resourceData.Find("hits");
    JsonTable* hits = hitsValue ? hitsValue->GetTable() : nullptr;
    const JsonValue* orderValue = resourceData.Find("order");
    std::vector<std::string> order;
    if (const JsonList* list = orderValue ? orderValue->GetList() : nullptr) {
        order.reserve(list->size());
        for (const JsonValue& id : *list) {
            if (const auto* text = id.GetString()) order.push_back(*text);
        }
    } else if (hits) {
        // Without an order list, the sequence of the hits table itself becomes the order.
        for (const auto& [id, entry] : *hits) order.push_back(id);
    }

    m_order.reserve(order.size());
    m_hitObjectIDs.Reserve(m_hitObjectIDs.Size() + order.size());
    m_cacheFallback.Reserve(m_cacheFallback.Size() + order.size());
    // The order mostly names the hits in the sequence "hits" lists them: the
    // member after the last one found is tried before a look-up.
    SVCore::Utils::JsonMember* members = hits ? hits->begin() : nullptr;
    const std::size_t memberCount = hits ? hits->Size() : 0;
    std::size_t next = 0;
    for (std::string& id : order) {
        JsonValue* entry = nullptr;
        // An id repeated in the order is not built twice, since its table was moved into the
        // record the first time. It still enters m_order again, and both places read the same
        // record.
        if (hits && !m_hitObjectIDs.Contains(id)) {
            // `next` advances only when the guess is right. For hits a, b, c and the order a, c,
            // b: a matches the first member, c is found by look-up while `next` stays on b, and b
            // then matches directly.
            if (next < memberCount && members[next].first == id) entry = &members[next++].second;
            else entry = hits->Find(id);
        }
        if (JsonTable* table = entry ? entry->GetTable() : nullptr) {
            if (Record record = BuildRecord(std::move(*table)); record && cache) {
                m_hitObjectIDs.Add(id);
                // SetObject answers the cache item, and keeping it here lets the handler read the
                // record after the cache has dropped it.
                m_cacheFallback.Set(id, cache->SetObject(id, std::move(record)));
            }
        }
        // The id is listed even when no record was built, so m_order can be longer than the hit
        // set, and GetHit answers null for such an id. The move comes last because the lines above
        // still use the text.
        m_order.push_back(std::move(id));
    }
}

void ResponseObjectHandler::ParseHelperObjects(JsonTable& resourceData) {
    ServerCache* cache = m_cache.Get();
    JsonValue* helpersValue = resourceData.Find("helper_objects");
    JsonTable* helpers = helpersValue ? helpersValue->GetTable() : nullptr;
    if (!helpers || !cache) return;
    for (auto& [key, value] : *helpers) {
        JsonTable* entry = value.GetTable();
        if (!entry) continue;
        if (key == "settings") {
            // The settings helper gets its type and id set here, before BuildRecord, which could
            // not choose a class without "object_type".
            entry->Set("object_type", "game");
            entry->Set("object_id", "settings");
        }
        Record record = BuildRecord(std::move(*entry));
        if (!record) continue;
        m_helperObjectIDs.Add(key);
        m_cacheFallback.Set(key, cache->SetObject(key, std::move(record)));
    }
}

void ResponseObjectHandler::ParseExtraData(const JsonTable& resourceData) {
    const JsonValue* extraValue = resourceData.Find("extra_data");
    const JsonTable* extra = extraValue ? extraValue->GetTable() : nullptr;
    if (!extra) return;
    if (auto key = TextMember(*extra, "creation_key")) m_creationKey = std::move(key);
    // When parsing runs from the JSON constructor, this event goes out before the caller has the
    // handler, and after the hits and helpers have entered the cache.
    Events::ServerEvents::SendExtraDataEvent(*extra);
}

// Only the ids of the given records are used. The fallback takes whatever the cache holds under
// each id, so an id the cache does not know is listed but has no fallback. Null records and
// records without an id are left out of the order too.
void ResponseObjectHandler::BuildFromCache(const std::vector<Record>& hits,
                                           const std::optional<std::vector<Record>>& helperObjects) {
    for (const Record& hit : hits) {
        auto id = hit ? hit->GetObjectID() : std::nullopt;
        if (!id) continue;
        m_order.push_back(*id);
        m_hitObjectIDs.Add(*id);
        SetFallbackFromCache(*id);
    }
    if (!helperObjects) return;
    for (const Record& helper : *helperObjects) {
        auto id = helper ? helper->GetObjectID() : std::nullopt;
        if (!id) continue;
        m_helperObjectIDs.Add(*id);
        SetFallbackFromCache(*id);
    }
}

void ResponseObjectHandler::SetFallbackFromCache(const std::string& id) {
    ServerCache* cache = m_cache.Get();
    if (!cache) return;
    // When the cache has no such entry, an earlier fallback stays as it is.
    // UpdateFromCacheFallback depends on this to refresh what is still cached without losing what
    // was dropped.
    if (auto item = cache->GetObject(id)) m_cacheFallback.Set(id, std::move(*item));
}

// ---- Records ----

ResponseObjectHandler::Record ResponseObjectHandler::Populated(const CacheItem& item) {
    // Populate runs before a record is handed out, so what ReadThrough answers has been populated,
    // from either source.
    if (item.objectData) item.objectData->Populate();
    return item.objectData;
}

ResponseObjectHandler::Record ResponseObjectHandler::ReadThrough(const std::string& key, bool fallbackOnly) {
    // The live cache comes first so that a record replaced under the same key since this answer
    // arrived is the one seen. The fallback serves only when the cache has no entry or is gone, or
    // when fallbackOnly asks for it.
    if (!fallbackOnly) {
        if (ServerCache* cache = m_cache.Get()) {
            if (auto item = cache->GetObject(key)) return Populated(*item);
        }
    }
    const CacheItem* fallback = m_cacheFallback.Find(key);
    return fallback ? Populated(*fallback) : nullptr;
}

ResponseObjectHandler::Record ResponseObjectHandler::GetHit(const std::string& key) {
    // Membership is tested first, so a key that is cached but is no hit of this answer gives null.
    return m_hitObjectIDs.Contains(key) ? ReadThrough(key, false) : nullptr;
}

ResponseObjectHandler::Record ResponseObjectHandler::GetHitFromIndex(int32_t idx) {
    if (idx < 0 || idx >= GetNumHits()) return nullptr;
    // Null can also mean an id listed without a record, so a caller walking the indices must not
    // take it for the end.
    return GetHit(m_order[static_cast<std::size_t>(idx)]);
}

ResponseObjectHandler::Record ResponseObjectHandler::GetHelperObject(const std::string& key) {
    return m_helperObjectIDs.Contains(key) ? ReadThrough(key, false) : nullptr;
}

ResponseObjectHandler::Record ResponseObjectHandler::GetCacheFallbackObject(const std::string& key) {
    // Unlike GetHit and GetHelperObject, this tests neither id set and skips the live cache, so it
    // can answer an older record than they do.
    return ReadThrough(key, true);
}

std::optional<std::string> ResponseObjectHandler::GetObjectId() const {
    if (m_order.empty()) return std::nullopt;
    return m_order.front();
}

// ---- Importance ----

void ResponseObjectHandler::SetWriteToDisk(bool writeToDisk) {
    m_writeToDisk = writeToDisk;
    // This writes the same importance mark on the cache items as SetImportant does, so the later
    // of the two calls decides it.
    SetObjectsAsImportant(writeToDisk);
}

void ResponseObjectHandler::SetImportant(bool isImportant) {
    m_important = isImportant;
    SetObjectsAsImportant(isImportant);
}

void ResponseObjectHandler::SetObjectsAsImportant(bool important) {
    ServerCache* cache = m_cache.Get();
    if (!cache) return;
    // The mark belongs to the cache item under the id, not to this handler, so other users of the
    // same cached record are affected as well.
    for (const std::string& id : m_hitObjectIDs.Items()) cache->SetCacheItemImportant(id, important);
    for (const std::string& id : m_helperObjectIDs.Items()) cache->SetCacheItemImportant(id, important);
}

// ---- Merging and pruning ----

void ResponseObjectHandler::SearchCache(const std::optional<CacheSearchCriteria>& hitCacheSearch,
                                        const std::optional<std::vector<CacheSearchCriteria>>& helperCacheSearch) {
    ServerCache* cache = m_cache.Get();
    // Without hit criteria nothing happens at all, and helper criteria given alone are not
    // searched.
    if (!hitCacheSearch || !cache) return;
    std::vector<Record> found = cache->SearchCache(*hitCacheSearch);
    // New hits are put before the existing ones, the last one found first. With the order x, y and
    // the results a, x, b, the new order is b, a, x, y: x is already a hit and keeps its place.
    std::reverse(found.begin(), found.end());
    std::vector<std::string> newIds;
    for (const Record& record : found) {
        auto id = record->GetObjectID();
        if (!id || m_hitObjectIDs.Contains(*id)) continue;
        auto item = cache->GetObject(*id);
        if (!item) continue;
        newIds.push_back(*id);
        m_hitObjectIDs.Add(*id);
        m_cacheFallback.Set(*id, std::move(*item));
    }
    newIds.insert(newIds.end(), m_order.begin(), m_order.end());
    m_order = std::move(newIds);

    if (helperCacheSearch) {
        for (const CacheSearchCriteria& criteria : *helperCacheSearch) {
            for (const Record& record : cache->SearchCache(criteria)) {
                auto id = record->GetObjectID();
                auto item = id ? cache->GetObject(*id) : std::nullopt;
                if (!item) continue;
                m_helperObjectIDs.Add(*id);
                m_cacheFallback.Set(*id, std::move(*item));
            }
        }
    }
    CheckForRemovedObjects();
}

void ResponseObjectHandler::CheckForRemovedObjects() {
    ServerCache* cache = m_cache.Get();
    std::vector<std::string> remaining;
    remaining.reserve(m_order.size());
    for (const std::string& id : m_order) {
        const CacheItem* fallback = m_cacheFallback.Find(id);
        // An id is dropped only if its fallback record is temporary and the cache no longer holds
        // it. Other records that left the cache stay listed, since the fallback can still serve
        // them. Only the order changes here; the id sets and the fallback are left alone.
        const bool droppedTemporary = fallback && fallback->objectData && fallback->objectData->isTempObject &&
                                      !(cache && cache->GetObject(id));
        if (!droppedTemporary) remaining.push_back(id);
    }
    // Compared with the order itself: an order that also holds ids without a
    // record must still lose a dropped temporary record.
    if (remaining.size() != m_order.size()) m_order = std::move(remaining);
}

void ResponseObjectHandler::RemoveDeletedHits() {
    std::vector<std::string> order = m_order;
    // Walks from the end so that an erase does not shift the positions still to be visited.
    for (std::size_t i = order.size(); i-- > 0;) {
        // GetHit prefers the live cache, so a deletion recorded there after this answer arrived is
        // noticed. Ids without a record give null and stay in the order.
        Record hit = GetHit(order[i]);
        if (hit && hit->deletedOn != 0) {
            m_hitObjectIDs.Remove(order[i]);
            order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    m_order = std::move(order);
}

void ResponseObjectHandler::UpdateFromCacheFallback() {
    for (const std::string& id : m_hitObjectIDs.Items()) SetFallbackFromCache(id);
    for (const std::string& id : m_helperObjectIDs.Items()) SetFallbackFromCache(id);
}

// ---- Cache file ----

void ResponseObjectHandler::PrepareForSerialize() {
    // The lists are filled even when the cache is gone, so the ids are there to be written in any
    // case.
    m_serializableHitObjectIDs = m_hitObjectIDs.Items();
    m_serializableHelperObjectIDs = m_helperObjectIDs.Items();
    ServerCache* cache = m_cache.Get();
    if (!cache) return;
    for (const auto* ids : {&m_serializableHitObjectIDs, &m_serializableHelperObjectIDs}) {
        for (const std::string& id : *ids) {
            // Only records still in the cache are marked. Those held by the fallback alone are
            // reached through StuffCache, which marks them and hands them back to the cache.
            if (auto item = cache->GetObject(id); item && item->objectData) item->objectData->SetWriteToDisk();
        }
    }
}

void ResponseObjectHandler::StuffCache() {
    ServerCache* cache = m_cache.Get();
    if (!cache) return;
    // Entries are put back in the sequence a hashed map of the ids, filled in
    // the same order, yields: the order in which dropped records return to
    // the cache, and so the cache file, stays as it has always been.
    std::unordered_map<std::string, const CacheItem*> hashed;
    // The map points at items inside m_cacheFallback, so that map must not change until the second
    // loop has finished.
    for (std::size_t i = 0; i < m_cacheFallback.Size(); ++i)
        hashed.emplace(m_cacheFallback.Ids()[i], &m_cacheFallback.At(i));
    for (const auto& [id, item] : hashed) {
        if (!item->objectData) continue;
        item->objectData->SetWriteToDisk();
        cache->SetObject(id, item->objectData);
    }
}

// Finishes a handler made by FromSerialized. The cache must already hold the records from the
// file, because the fallbacks are looked up there; an id it lacks gets no fallback.
void ResponseObjectHandler::HandlePostDeserialize(ServerCache& serverCache) {
    m_cache = serverCache.GetHandle();
    m_hitObjectIDs.Clear();
    m_helperObjectIDs.Clear();
    m_cacheFallback.Clear();
    for (const std::string& id : m_serializableHitObjectIDs) m_hitObjectIDs.Add(id);
    for (const std::string& id : m_serializableHelperObjectIDs) m_helperObjectIDs.Add(id);
    for (const std::string& id : m_hitObjectIDs.Items()) SetFallbackFromCache(id);
    for (const std::string& id : m_helperObjectIDs.Items()) SetFallbackFromCache(id);
    // The lists are spent now. Calling this again without new lists would clear both id sets and
    // the fallback and have nothing to refill them from.
    m_serializableHitObjectIDs = {};
    m_serializableHelperObjectIDs = {};
}

std::shared_ptr<ResponseObjectHandler> ResponseObjectHandler::FromSerialized(ServerCache& cache, int64_t creationTime,
                                                                             std::vector<std::string> order,
                                                                             std::vector<std::string> hitIDs,
                                                                             std::vector<std::string> helperIDs) {
    // Until HandlePostDeserialize runs, the handler has an order but empty id sets, so GetHit and
    // GetHelperObject answer null for any key.
    auto handler = std::make_shared<ResponseObjectHandler>(cache);
    handler->m_creationTime = creationTime;
    handler->m_order = std::move(order);
    handler->m_serializableHitObjectIDs = std::move(hitIDs);
    handler->m_serializableHelperObjectIDs = std::move(helperIDs);
    return handler;
}

// ---- Legacy object form ----

namespace {
JsonList TextList(const std::vector<std::string>& ids) {
    JsonList list;
    list.reserve(ids.size());
    for (const std::string& id : ids) list.emplace_back(id);
    return list;
}
// A missing member or one that is not a list gives an empty result, and entries that are not text
// are skipped.
std::vector<std::string> ReadTextList(const SVCore::Utils::JsonTable& table, std::string_view key) {
    std::vector<std::string> ids;
    const JsonValue* value = table.Find(key);
    if (const JsonList* list = value ? value->GetList() : nullptr) {
        for (const JsonValue& id : *list) {
            if (const auto* text = id.GetString()) ids.push_back(*text);
        }
    }
    return ids;
}
}  // namespace

SVCore::Utils::JsonTable ResponseObjectHandler::GenerateHashTable() {
    JsonTable table;
    table.Set("creation_time", m_creationTime);
    // An absent key is written as a null value, which TextMember reads back as none.
    table.Set("creation_key", m_creationKey ? JsonValue(*m_creationKey) : JsonValue());
    table.Set("order", TextList(m_order));
    table.Set("hit_ids", TextList(m_hitObjectIDs.Items()));
    table.Set("helper_object_ids", TextList(m_helperObjectIDs.Items()));
    if (ServerCache* cache = m_cache.Get()) {
        for (const auto* ids : {&m_hitObjectIDs.Items(), &m_helperObjectIDs.Items()}) {
            for (const std::string& id : *ids) {
                // Building the table also marks the cached records for writing, as
                // PrepareForSerialize does, so this is more than a plain read of the handler.
                if (auto item = cache->GetObject(id); item && item->objectData) item->objectData->SetWriteToDisk();
            }
        }
    }
    return table;
}

void ResponseObjectHandler::LoadFromHashtable(const JsonTable& table) {
    if (const JsonValue* time = table.Find("creation_time")) {
        // Either integer width is accepted. A missing time or one of another kind leaves
        // m_creationTime unchanged.
        if (time->IsLong()) m_creationTime = time->AsLong();
        else if (time->IsInt()) m_creationTime = time->AsInt();
    }
    m_creationKey = TextMember(table, "creation_key");
    m_order = ReadTextList(table, "order");
    // The fallbacks are taken from the cache at once, without a later step as in the
    // FromSerialized path, so the records have to be in the cache before this runs. The order is
    // replaced, while the ids are added to the sets already held.
    for (const std::string& id : ReadTextList(table, "hit_ids")) {
        m_hitObjectIDs.Add(id);
        SetFallbackFromCache(id);
    }
    for (const std::string& id : ReadTextList(table, "helper_object_ids")) {
        m_helperObjectIDs.Add(id);
        SetFallbackFromCache(id);
    }
}

std::string ResponseObjectHandler::ToString() const {
    std::string text = "creation time: " + std::to_string(m_creationTime) + "\n";
    // The key signs requests; the debug text only says whether there is one.
    text += std::string("creation key: ") + (m_creationKey ? "set" : "none") + "\n";
    // Counts the hit set, not the order, which may also list repeated ids and ids without a
    // record.
    text += "hit ids: " + std::to_string(m_hitObjectIDs.Size()) + "\n";
    text += "helper ids: " + std::to_string(m_helperObjectIDs.Size());
    return text;
}

}  // namespace SVServer::Server
