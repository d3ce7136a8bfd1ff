/*
 * Keeps the id lists and the equipped id in memory and mirrors them to the settings store.
 * ConfigureSystem has to run first, since it supplies the sub-key for the reads and writes. The
 * changing methods edit the members, raise their event if they have one, then save;
 * RemoveFromSeenCosmetics leaves the saving to a later call.
 */
#include "template/cosmetics/unlock_manager.h"

#include <algorithm>

#include "settings/facade/stelvo.h"

namespace {

bool Contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void UnlockManager::ConfigureSystem(const std::string& defaultCosmetic, const std::string& subKey) {
    m_defaultCosmetic = defaultCosmetic;
    m_subKey = subKey;
    m_seenCosmetics = Stelvo::GetList<std::string>(SEEN_COSMETICS_KEY, m_subKey);
    m_unlockedItems = Stelvo::GetList<std::string>(UNLOCKED_ITEMS_KEY, m_subKey);
    // An empty unlocked list is what counts as a first start, so one emptied through RemoveUnlock
    // is filled with the default id again here.
    if (!m_unlockedItems.empty()) {
        m_currentCosmeticItem = GetCurrentCosmetic();
    } else {
        m_unlockedItems = {m_defaultCosmetic};
        m_currentCosmeticItem = m_defaultCosmetic;
        m_seenCosmetics.push_back(m_defaultCosmetic);
        Save();
    }
    m_skippedItems = Stelvo::GetList<std::string>(SKIPPED_ITEMS_KEY, m_subKey);
}

void UnlockManager::Save() {
    Stelvo::SetList<std::string>(UNLOCKED_ITEMS_KEY, m_unlockedItems, m_subKey);
    Stelvo::SetList<std::string>(SKIPPED_ITEMS_KEY, m_skippedItems, m_subKey);
    Stelvo::SetList<std::string>(SEEN_COSMETICS_KEY, m_seenCosmetics, m_subKey);
    Stelvo::SetString(CURRENT_COSMETIC_KEY, m_currentCosmeticItem, m_subKey);
    Stelvo::Save();
}

void UnlockManager::UnlockItemWithClientID(const std::string& clientID, bool equip) {
    // An owned id stops here even with equip set; equipping it takes a call to Equip.
    if (clientID.empty() || HasUnlockedItem(clientID)) return;
    m_unlockedItems.push_back(clientID);
    if (equip) m_currentCosmeticItem = clientID;
    m_seenCosmetics.push_back(clientID);
    CosmeticUnlocked.Raise(clientID);
    Save();
}

void UnlockManager::Equip(const std::string& clientID) {
    if (!HasUnlockedItem(clientID)) return;
    m_currentCosmeticItem = clientID;
    CosmeticEquipped.Raise(clientID);
    Save();
}

void UnlockManager::RemoveUnlock(const std::string& clientID) {
    // Erases every copy; the equipped id and the seen list stay as they were.
    std::erase(m_unlockedItems, clientID);
    Save();
}

void UnlockManager::SkipItemWithClientID(const std::string& clientID) {
    if (!clientID.empty() && !HasUnlockedItem(clientID)) {
        m_skippedItems.push_back(clientID);
        // Nothing filters duplicates: skipping an id twice and then unlocking it leaves three seen
        // entries, and GetSeenCosmeticCount counts all three.
        m_seenCosmetics.push_back(clientID);
        CosmeticSkipped.Raise(clientID);
    }
    Save();
}

void UnlockManager::ClearSkippedItems() {
    m_skippedItems.clear();
    Save();
}

void UnlockManager::RemoveFromSeenCosmetics(const std::string& clientID) {
    // Takes out one entry, so HasSeenItem stays true while a duplicate remains.
    auto found = std::find(m_seenCosmetics.begin(), m_seenCosmetics.end(), clientID);
    if (found != m_seenCosmetics.end()) m_seenCosmetics.erase(found);
}

bool UnlockManager::HasUnlockedItem(std::string_view clientID) const {
    return !clientID.empty() && Contains(m_unlockedItems, clientID);
}

bool UnlockManager::HasSkippedItem(std::string_view clientID) const {
    return !clientID.empty() && Contains(m_skippedItems, clientID);
}

bool UnlockManager::HasSeenItem(std::string_view clientID) const {
    return !clientID.empty() && Contains(m_seenCosmetics, clientID);
}

std::string UnlockManager::GetCurrentCosmetic() const {
    // Reads the store rather than m_currentCosmeticItem, so a new id shows here only once it has
    // been stored.
    return Stelvo::GetString(CURRENT_COSMETIC_KEY, m_defaultCosmetic, m_subKey).value_or(m_defaultCosmetic);
}
