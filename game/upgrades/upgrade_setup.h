#pragma once
// IUpgradeSetup: how the game manager configures the game's upgrades when the
// game scene starts (the project's upgrade manager registers its upgrades
// from the settings). That manager lives in the layer above and installs its
// implementation with UpgradeSetup::Install; until then nothing is configured.

#include "core/handles/installed_handle.h"

class IUpgradeSetup {
public:
    virtual ~IUpgradeSetup() = default;
    // Called once, when the game manager starts.
    virtual void Config() = 0;
};

using UpgradeSetup = SVCore::InstalledHandle<IUpgradeSetup>;
