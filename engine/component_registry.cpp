/*
 * Keeps component types in one list searched by exact name; adding a known name replaces its
 * entry, so each name occurs once.
 */
#include "engine/component_registry.h"

namespace Engine {

namespace {
std::vector<ComponentRegistry::Entry>& Entries() {
    static std::vector<ComponentRegistry::Entry> s_entries;
    return s_entries;
}
}  // namespace

void ComponentRegistry::Add(Entry entry) {
    for (auto& e : Entries())
        if (e.name == entry.name) {
            e = std::move(entry);
            return;
        }
    Entries().push_back(std::move(entry));
}

// The pointer leads into the vector, so a later Add or Unregister can invalidate it.
const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
    for (auto& e : Entries())
        if (e.name == name) return &e;
    return nullptr;
}

void ComponentRegistry::Unregister(const std::string& name) {
    std::erase_if(Entries(), [&](const Entry& e) { return e.name == name; });
}

}  // namespace Engine
