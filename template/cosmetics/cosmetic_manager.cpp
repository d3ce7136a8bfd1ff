/*
 * Keeps the cosmetic records in the settings' order and answers which are owned, next in the cycle
 * or next to win. Start applies the order and then configures the UnlockManager; later settings
 * updates filter the list again. Lookups combine m_cosmetics, which gives records and positions,
 * with the UnlockManager, which answers for owned, skipped, seen and equipped ids. Unlocking and
 * skipping both end in the check that brings skipped items back. GetNextUnlock walks the settings'
 * order itself, not the list.
 */
#include "template/cosmetics/cosmetic_manager.h"

#include <algorithm>
#include <set>

#include "engine/log.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/manager/game_settings_events.h"
#include "settings/sections/gameplay/cosmetic_settings.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "settings/sections/gameplay/prize_box_settings.h"
#include "settings/sections/gameplay/progress_reward_settings.h"

namespace {

// Null records are passed over, and the first of several records with the same id wins.
int IndexIn(const std::vector<CosmeticManager::Record>& records, std::string_view id) {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i] && records[i]->clientID == id) return static_cast<int>(i);
    return -1;
}

// A missing settings section counts as off.
bool ProgressRewardsEnabled() {
    auto settings = Stelvo::GetGameSettings();
    if (!settings || !settings->gameplaySettings) return false;
    const auto& gameplay = *settings->gameplaySettings;
    return gameplay.prizeBoxSettings && gameplay.prizeBoxSettings->enabled && gameplay.progressRewardSettings &&
           gameplay.progressRewardSettings->isEnabled;
}

}  // namespace

void CosmeticManager::Init() {
    // The callback captures this, so OnDestroy has to unsubscribe it before the object goes away.
    m_settingsToken = SVGameSettings::GameSettings::GameSettingsEvents::GameSettingsUpdated().Subscribe(
        [this] { GameSettingsReceived(); });
}

void CosmeticManager::Start() {
    // Settings that arrived before the subscription raise no further event, so they are applied
    // here.
    GameSettingsReceived();
    m_cosmeticManager.ConfigureSystem(DefaultID(), m_subKey);
}

void CosmeticManager::OnDestroy() {
    if (m_settingsToken) SVGameSettings::GameSettings::GameSettingsEvents::GameSettingsUpdated().Unsubscribe(m_settingsToken);
    m_settingsToken = {};
    MonoSingleton<CosmeticManager>::OnDestroy();
}

// The flag tells a missing order from an empty one, since both return an empty vector.
std::vector<std::string> CosmeticManager::UnlockOrder(bool* present) {
    if (present) *present = false;
    auto settings = Stelvo::GetGameSettings();
    if (!settings || !settings->gameplaySettings || !settings->gameplaySettings->cosmeticSettings) return {};
    const auto& order = settings->gameplaySettings->cosmeticSettings->cosmeticUnlockOrder;
    if (!order) return {};
    if (present) *present = true;
    return *order;
}

void CosmeticManager::GameSettingsReceived() {
    bool present = false;
    const std::vector<std::string> order = UnlockOrder(&present);
    // Without an order the list stays as it is; an order that is present but empty goes on and
    // empties it.
    if (!present) return;
    std::vector<Record> ordered;
    // With records A, B, C and the order C, X, A, the list becomes C, A. X is warned about, and B
    // is gone, so a later order naming B finds no record for it.
    for (const std::string& id : order) {
        bool found = false;
        for (const Record& r : m_cosmetics)
            if (r && r->clientID == id) {
                ordered.push_back(r);
                found = true;
            }
        if (!found) Engine::Log::Warning("Cosmetic \"" + id + "\" of the unlock order has no record: passed over");
    }
    m_cosmetics = std::move(ordered);
}

bool CosmeticManager::IsClientIDValid(std::string_view clientID) const {
    // The empty id is refused even if a record carries it.
    return !clientID.empty() && IndexIn(m_cosmetics, clientID) >= 0;
}

void CosmeticManager::UnlockItemWithClientID(const std::string& clientID, bool equip) {
    if (!IsClientIDValid(clientID)) {
        Engine::Log::Error(clientID + "  is not a valid unlock id");
        return;
    }
    m_cosmeticManager.UnlockItemWithClientID(clientID, equip);
    CheckSeenCosmetics();
}

void CosmeticManager::SkipItemWithClientID(const std::string& clientID) {
    if (!IsClientIDValid(clientID)) {
        Engine::Log::Error(clientID + "  is not a valid client id to skip");
        return;
    }
    m_cosmeticManager.SkipItemWithClientID(clientID);
    CheckSeenCosmetics();
}

// Acts only once each distinct id of the list has been seen. With A, B, C all seen and B skipped,
// B loses its seen mark and the skipped set is emptied, so GetNextUnlock no longer passes over B
// as skipped.
void CosmeticManager::CheckSeenCosmetics() {
    std::set<std::string> listed;
    for (const Record& r : m_cosmetics)
        if (r) listed.insert(r->clientID);
    // With no ids the loop below would find nothing unseen, and the skipped set would be cleared
    // for no reason.
    if (listed.empty()) return;
    for (const std::string& id : listed)
        if (!m_cosmeticManager.HasSeenItem(id)) return;
    // This has to run before ClearSkippedItems, as it relies on the skipped set to know which seen
    // marks to remove.
    for (const std::string& id : listed)
        if (m_cosmeticManager.HasSkippedItem(id)) m_cosmeticManager.RemoveFromSeenCosmetics(id);
    m_cosmeticManager.ClearSkippedItems();
}

void CosmeticManager::EquipCosmetic(const std::string& clientID) { m_cosmeticManager.Equip(clientID); }

void CosmeticManager::CycleForwardsThroughCosmetics() { EquipCosmetic(GetNextCosmeticID()); }

void CosmeticManager::CycleBackwardsThroughCosmetics() { EquipCosmetic(GetPreviousCosmeticID()); }

CosmeticManager::Record CosmeticManager::GetCosmeticFromClientID(std::string_view clientID) const {
    const int index = IndexIn(m_cosmetics, clientID);
    // The fallback is null when no default record was set, so callers have to check the result.
    return index >= 0 ? m_cosmetics[static_cast<std::size_t>(index)] : m_defaultCosmetic;
}

CosmeticManager::Record CosmeticManager::GetEquippedCosmetic() const {
    return GetCosmeticFromClientID(m_cosmeticManager.GetCurrentCosmetic());
}

std::shared_ptr<const Engine::Prefab> CosmeticManager::GetEquipped() const {
    Record equipped = GetEquippedCosmetic();
    return equipped ? equipped->item : nullptr;
}

std::string CosmeticManager::GetClientIDOfCurrentCosmetic() const { return m_cosmeticManager.GetCurrentCosmetic(); }

// Expects records without null entries, as the lists filtered by owned or skipped are; the chosen
// entry is dereferenced unchecked.
std::string CosmeticManager::Neighbour(const std::vector<Record>& records, int step) const {
    if (records.empty()) return DefaultID();
    const int n = static_cast<int>(records.size());
    const int e = IndexIn(records, m_cosmeticManager.GetCurrentCosmetic());
    // With 3 records, stepping on from 2 gives 3 and wraps to 0; stepping back from 0 gives -1 and
    // wraps to 2. An equipped id outside the list has e = -1, so step 1 leads to the first record
    // and step -1, through -2, to the last.
    int next = e + step;
    if (next > n - 1) next = 0;
    if (next < 0) next = n - 1;
    return records[static_cast<std::size_t>(next)]->clientID;
}

std::string CosmeticManager::GetNextCosmeticID() const { return Neighbour(GetAllCosmeticsInGame(true), 1); }

std::string CosmeticManager::GetPreviousCosmeticID() const { return Neighbour(GetAllCosmeticsInGame(true), -1); }

CosmeticManager::Record CosmeticManager::GetNextCosmetic() const { return GetCosmeticFromClientID(GetNextCosmeticID()); }

CosmeticManager::Record CosmeticManager::GetNextSkippableCosmetic() const { return GetNextCosmetic(); }

std::string CosmeticManager::GetNextSkippableCosmeticID() const {
    // Steps through owned and skipped records alike, whereas GetNextCosmeticID stays within the
    // owned ones.
    return Neighbour(GetAllSkippableCosmeticsInGame(true), 1);
}

// Walks the order from the saved "cosmetic_unlock_index": the first id neither
// owned, skipped nor (with ignoreAnyItemWithProgress, while the prize box and
// the progress reward are both on) already under way is the answer. Reaching
// the end, the last id looked at decides: passed over only as skipped, it is
// the answer; otherwise there is none.
CosmeticManager::Record CosmeticManager::GetNextUnlock(bool ignoreAnyItemWithProgress) const {
    const std::vector<std::string> order = UnlockOrder();
    const bool checkProgress = ignoreAnyItemWithProgress && ProgressRewardsEnabled();
    // The saved index counts places in the settings' order, not in m_cosmetics. At or past the end
    // of the order the loop does not run and the answer is none.
    int start = Stelvo::GetInt(COSMETIC_UNLOCK_INDEX_KEY, 0);
    if (start < 0) start = 0;
    bool lastSkippedOnly = false;
    std::string last;
    for (std::size_t i = static_cast<std::size_t>(start); i < order.size(); ++i) {
        const std::string& id = order[i];
        // Such an id leaves last and lastSkippedOnly untouched, so it cannot decide the outcome at
        // the end.
        if (IndexIn(m_cosmetics, id) < 0) continue;  // no record: warned when the order was applied
        last = id;
        lastSkippedOnly = false;
        if (m_cosmeticManager.HasUnlockedItem(id)) continue;
        // Progress is read separately for each id, and anything above zero counts as under way.
        if (checkProgress && Stelvo::GetFloat(PROGRESS_KEY, 0.0f, id) > 0.0f) continue;
        if (m_cosmeticManager.HasSkippedItem(id)) {
            lastSkippedOnly = true;
            continue;
        }
        return GetCosmeticFromClientID(id);
    }
    // With A owned and then B skipped, the walk ends on B and returns it. With B skipped and then
    // A owned, A resets the flag and the answer is none.
    return lastSkippedOnly ? GetCosmeticFromClientID(last) : nullptr;
}

bool CosmeticManager::HasUnlockedCosmetic(std::string_view clientID) const {
    return m_cosmeticManager.HasUnlockedItem(clientID);
}

bool CosmeticManager::HasSkippedCosmetic(std::string_view clientID) const {
    return m_cosmeticManager.HasSkippedItem(clientID);
}

// Checks the settings' order directly, so an id without a record still counts. A missing or empty
// order gives true.
bool CosmeticManager::HasUnlockedAllItemsInCosmeticOrder() const {
    for (const std::string& id : UnlockOrder())
        if (!m_cosmeticManager.HasUnlockedItem(id)) return false;
    return true;
}

int CosmeticManager::NumberOfUnlocks() const { return m_cosmeticManager.NumberOfCosmeticsUnlocked(); }

// Five records give 4; none, one or two give 1.
int CosmeticManager::NumberOfCosmetics() const { return std::max(1, static_cast<int>(m_cosmetics.size()) - 1); }

std::vector<CosmeticManager::Record> CosmeticManager::GetAllCosmeticsInGame(bool onlyIncludeUnlocked) const {
    // The unfiltered list is returned as it stands, null entries included; only the filtered one
    // drops them.
    if (!onlyIncludeUnlocked) return m_cosmetics;
    std::vector<Record> out;
    for (const Record& r : m_cosmetics)
        if (r && m_cosmeticManager.HasUnlockedItem(r->clientID)) out.push_back(r);
    return out;
}

std::vector<CosmeticManager::Record> CosmeticManager::GetAllSkippableCosmeticsInGame(bool onlyIncludeUnlocked) const {
    if (!onlyIncludeUnlocked) return m_cosmetics;
    std::vector<Record> out;
    for (const Record& r : m_cosmetics)
        if (r && (m_cosmeticManager.HasUnlockedItem(r->clientID) || m_cosmeticManager.HasSkippedItem(r->clientID)))
            out.push_back(r);
    return out;
}

// The index is a position in the list filtered by the same flag, so it pairs with
// GetIndexBasedOnCurrentEquipped only when both get the same value.
std::string CosmeticManager::ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked) const {
    const auto records = GetAllCosmeticsInGame(onlyIncludeUnlocked);
    if (index < 0 || index >= static_cast<int>(records.size())) return DefaultID();
    return records[static_cast<std::size_t>(index)]->clientID;
}

std::string CosmeticManager::ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked) const {
    const auto records = GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked);
    if (index < 0 || index >= static_cast<int>(records.size())) return DefaultID();
    return records[static_cast<std::size_t>(index)]->clientID;
}

int CosmeticManager::GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked) const {
    return IndexIn(GetAllCosmeticsInGame(onlyIncludeUnlocked), m_cosmeticManager.GetCurrentCosmetic());
}

int CosmeticManager::GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked) const {
    return IndexIn(GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked), m_cosmeticManager.GetCurrentCosmetic());
}
