/*
 * Stores and finds the field entries of each record class. A table keeps entries with a server key
 * and entries without one in separate lists, while a single name index points into both. The
 * registry owns the tables by class, and its lookups go through GetMutableTable, then through the
 * table's own index. Entry pointers point into vectors, so they hold only once the table is
 * complete and until it is removed.
 */
#include "backend/model/server_object_mappings.h"

#include "platform/reset_hooks.h"

namespace SVServer::Server {

const MapObject* MappingTable::GetValue(std::string_view serverKey) const {
    auto it = m_index.find(serverKey);
    // Declared names share the index with server keys, so the flag is needed to keep a name
    // without a JSON key from passing as one.
    if (it == m_index.end() || !it->second.mapped) return nullptr;
    return &m_mapped[it->second.index];
}

const MapObject* MappingTable::FindField(std::string_view name) const {
    auto it = m_index.find(name);
    if (it == m_index.end()) return nullptr;
    return it->second.mapped ? &m_mapped[it->second.index] : &m_unmapped[it->second.index];
}

bool MappingTable::Contains(std::string_view name) const { return m_index.find(name) != m_index.end(); }

// Expects a name that is not yet in the index: for a duplicate, the index would keep its old slot
// while the list still grew.
void MappingTable::Insert(MapObject entry) {
    const bool mapped = entry.HasServerKey();
    std::vector<MapObject>& list = mapped ? m_mapped : m_unmapped;
    // The slot takes the list's size before the push, which is the position the entry is about to
    // get. Two mapped entries and then one unmapped get slots 0, 1 and 0. The name is also copied
    // here, before the entry is moved away.
    m_index.emplace(entry.GetName(), Slot{mapped, list.size()});
    if (mapped) m_keys.push_back(entry.GetName());
    list.push_back(std::move(entry));
}

std::unordered_map<std::type_index, std::unique_ptr<MappingTable>>& ServerObjectMappings::Tables() {
    static std::unordered_map<std::type_index, std::unique_ptr<MappingTable>> s_map;
    return s_map;
}

bool ServerObjectMappings::CreateNewType(std::type_index serverObjectType) {
    auto& tables = Tables();
    if (tables.find(serverObjectType) != tables.end()) return false;
    tables.emplace(serverObjectType, std::make_unique<MappingTable>(serverObjectType));
    return true;
}

const MappingTable* ServerObjectMappings::GetTable(std::type_index serverObjectType) {
    return GetMutableTable(serverObjectType);
}

MappingTable* ServerObjectMappings::GetMutableTable(std::type_index serverObjectType) {
    auto& tables = Tables();
    auto it = tables.find(serverObjectType);
    return it == tables.end() ? nullptr : it->second.get();
}

const MapObject* ServerObjectMappings::GetValue(std::type_index serverObjectType, std::string_view serverKey) {
    const MappingTable* table = GetTable(serverObjectType);
    return table ? table->GetValue(serverKey) : nullptr;
}

bool ServerObjectMappings::GetUploadable(std::type_index serverObjectType, std::string_view serverKey) {
    const MapObject* entry = GetValue(serverObjectType, serverKey);
    return entry && entry->IsUploadable();
}

const std::vector<std::string>* ServerObjectMappings::GetKeys(std::type_index serverObjectType) {
    const MappingTable* table = GetTable(serverObjectType);
    return table ? &table->GetKeys() : nullptr;
}

// Destroys the table, so pointers to it or its entries dangle afterwards; a class without a table
// is left alone.
void ServerObjectMappings::RemoveType(std::type_index serverObjectType) { Tables().erase(serverObjectType); }

void ServerObjectMappings::Reset() { Tables().clear(); }

namespace {
// Tables are built again on first use after the service layer's state is reset.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &ServerObjectMappings::Reset);
}  // namespace

}  // namespace SVServer::Server
