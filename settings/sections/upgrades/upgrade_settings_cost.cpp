/*
 * Ties the keys of an upgrade's cost section to the fields of Cost. The table receives member
 * pointers rather than values, so the method reads nothing from the object it is called on and can
 * be const.
 */
#include "settings/sections/upgrades/upgrade_settings_cost.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

// The key strings are written out separately from the member names, so renaming a member leaves
// its key as it was. A field added to Cost needs its own line here, or the table has no key for
// it.
void GameSettings::UpgradeSettings::Cost::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("exponential", &Cost::exponential);
    table.AddMapping("quadratic", &Cost::quadratic);
    table.AddMapping("initialValue", &Cost::initialValue);
    table.AddMapping("increaseValue", &Cost::increaseValue);
    table.AddMapping("numberOfUpgradesUnaffordableBeforeFreeOffer", &Cost::numberOfUpgradesUnaffordableBeforeFreeOffer);
    table.AddMapping("videoRewardAdLocation", &Cost::videoRewardAdLocation);
    table.AddMapping("gamesPlayedThisBootBeforeAdsOffered", &Cost::gamesPlayedThisBootBeforeAdsOffered);
    table.AddMapping("adPersistsWhenIgnored", &Cost::adPersistsWhenIgnored);
    table.AddMapping("attemptsWhilstAvailableBeforeUpgradeHint", &Cost::attemptsWhilstAvailableBeforeUpgradeHint);
    table.AddMapping("forceUpgradeOnHint", &Cost::forceUpgradeOnHint);
    table.AddMapping("freeUpgradeAfterUpgradingChance", &Cost::freeUpgradeAfterUpgradingChance);
}

}  // namespace SVGameSettings::GameSettings
