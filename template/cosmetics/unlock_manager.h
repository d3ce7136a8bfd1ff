#pragma once
// UnlockManager: the saved sets behind the cosmetics: unlocked (owned),
// skipped (turned down, not owned), seen (offered at least once) and the
// equipped id, each saved under the manager's sub-key ("unlocked_items",
// "skipped_items", "seen_cosmetics", "current_cosmetic"). The first start
// owns, equips and has seen the default id. Its events replace their listener
// lists atomically and are raised from a snapshot. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "core/events/event.h"
#include "platform/reset_hooks.h"

class UnlockManager {
public:
    static constexpr const char* UNLOCKED_ITEMS_KEY = "unlocked_items";
    static constexpr const char* SKIPPED_ITEMS_KEY = "skipped_items";
    static constexpr const char* SEEN_COSMETICS_KEY = "seen_cosmetics";
    static constexpr const char* CURRENT_COSMETIC_KEY = "current_cosmetic";

    static inline SVCore::Events::Event<const std::string&> CosmeticEquipped;
    static inline SVCore::Events::Event<const std::string&> CosmeticUnlocked;
    static inline SVCore::Events::Event<const std::string&> CosmeticSkipped;

    void ConfigureSystem(const std::string& defaultCosmetic, const std::string& subKey);
    // Stores the four values and asks the save layer to write.
    void Save();

    void UnlockItemWithClientID(const std::string& clientID, bool equip);
    void Equip(const std::string& clientID);
    void RemoveUnlock(const std::string& clientID);
    void SkipItemWithClientID(const std::string& clientID);
    void ClearSkippedItems();
    // The first occurrence; not saved.
    void RemoveFromSeenCosmetics(const std::string& clientID);

    int NumberOfCosmeticsUnlocked() const { return static_cast<int>(m_unlockedItems.size()); }
    int NumberOfCosmeticsSkipped() const { return static_cast<int>(m_skippedItems.size()); }
    int GetSeenCosmeticCount() const { return static_cast<int>(m_seenCosmetics.size()); }
    const std::vector<std::string>& GetUnlockedItems() const { return m_unlockedItems; }
    const std::vector<std::string>& GetSkippedItems() const { return m_skippedItems; }
    const std::vector<std::string>& GetSeenCosmetics() const { return m_seenCosmetics; }
    bool HasUnlockedItem(std::string_view clientID) const;
    bool HasSkippedItem(std::string_view clientID) const;
    bool HasSeenItem(std::string_view clientID) const;
    // The saved equipped id (the default id when none is saved).
    std::string GetCurrentCosmetic() const;
    const std::string& DefaultCosmetic() const { return m_defaultCosmetic; }

    static void ResetEvents() {
        CosmeticEquipped.Reset();
        CosmeticUnlocked.Reset();
        CosmeticSkipped.Reset();
    }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &UnlockManager::ResetEvents);

private:
    std::string m_defaultCosmetic;
    std::string m_subKey;
    std::vector<std::string> m_unlockedItems;
    std::vector<std::string> m_skippedItems;
    std::vector<std::string> m_seenCosmetics;
    std::string m_currentCosmeticItem;
};
