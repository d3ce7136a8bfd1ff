#pragma once
// CosmeticManager: the cosmetic records in the settings' unlock order
// ("cosmeticUnlockOrder"), which of them are owned, skipped, equipped and
// which is the next to win; the saved sets are kept by its UnlockManager.
//
// The order filters the list on every settings update: for each id of the
// order every record with that id is appended (an id named twice puts its
// record in twice; an id without a record is passed over with a warning);
// records not named leave the list for the run. Unknown ids in lookups give
// the default record. Skipped cosmetics come back as candidates once every
// cosmetic of the list has been seen (distinct seen ids naming a record of
// the list). With no owned record of the list, cycling and the next and
// previous ids answer the default id. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/event.h"
#include "core/utils/mono_singleton.h"
#include "template/cosmetics/cosmetic_data.h"
#include "template/cosmetics/unlock_manager.h"

class CosmeticManager : public SVCore::Utils::MonoSingleton<CosmeticManager> {
public:
    using Record = std::shared_ptr<CosmeticData>;

    static constexpr const char* COSMETIC_UNLOCK_INDEX_KEY = "cosmetic_unlock_index";
    static constexpr const char* PROGRESS_KEY = "progress_reward_current_progress";

    // Scene set-up, before the component starts.
    void SetCosmetics(std::vector<Record> cosmetics) { m_cosmetics = std::move(cosmetics); }
    void SetDefaultCosmetic(Record record) { m_defaultCosmetic = std::move(record); }
    void SetSubKey(std::string subKey) { m_subKey = std::move(subKey); }

    // Applies the settings' order to the list.
    void GameSettingsReceived();

    void UnlockItemWithClientID(const std::string& clientID, bool equip);
    void SkipItemWithClientID(const std::string& clientID);
    void CheckSeenCosmetics();
    bool IsClientIDValid(std::string_view clientID) const;

    void EquipCosmetic(const std::string& clientID);
    void CycleForwardsThroughCosmetics();
    void CycleBackwardsThroughCosmetics();

    Record GetCosmeticFromClientID(std::string_view clientID) const;
    Record GetEquippedCosmetic() const;
    std::shared_ptr<const Engine::Prefab> GetEquipped() const;
    std::string GetClientIDOfCurrentCosmetic() const;
    std::string GetNextCosmeticID() const;
    std::string GetPreviousCosmeticID() const;
    Record GetNextCosmetic() const;
    Record GetNextSkippableCosmetic() const;
    std::string GetNextSkippableCosmeticID() const;
    // None when every id of the order is owned (see the walk in the .cpp).
    Record GetNextUnlock(bool ignoreAnyItemWithProgress) const;
    bool HasUnlockedCosmetic(std::string_view clientID) const;
    bool HasSkippedCosmetic(std::string_view clientID) const;
    bool HasUnlockedAllItemsInCosmeticOrder() const;
    int NumberOfUnlocks() const;
    // The number of records minus one, at least 1.
    int NumberOfCosmetics() const;
    const std::vector<Record>& GetAllCosmetics() const { return m_cosmetics; }
    std::vector<Record> GetAllCosmeticsInGame(bool onlyIncludeUnlocked) const;
    std::vector<Record> GetAllSkippableCosmeticsInGame(bool onlyIncludeUnlocked) const;
    // The default id for an index outside the list.
    std::string ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked) const;
    std::string ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked) const;
    // -1 when the equipped record is not in the list.
    int GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked) const;
    int GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked) const;

    UnlockManager& Unlocks() { return m_cosmeticManager; }
    const UnlockManager& Unlocks() const { return m_cosmeticManager; }

protected:
    void Init() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::string DefaultID() const { return m_defaultCosmetic ? m_defaultCosmetic->clientID : std::string(); }
    static std::vector<std::string> UnlockOrder(bool* present = nullptr);
    // The id after (step 1) or before (step -1) the equipped one in `records`, wrapping.
    std::string Neighbour(const std::vector<Record>& records, int step) const;

    std::vector<Record> m_cosmetics;
    Record m_defaultCosmetic;
    std::string m_subKey;
    UnlockManager m_cosmeticManager;
    SVCore::Events::EventToken m_settingsToken;
};
