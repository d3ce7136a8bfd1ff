#pragma once
// The localisation module object: chooses the language once, from the device
// language code, and answers the game's and the services' text look-ups.
// Start-up owns it; the facade's localisation access reaches it through a
// handle that answers as missing once it is gone.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/facade/module_interfaces.h"
#include "core/localisation/localisation_manager.h"

namespace SVLocalisation::Localisation {

class TextManager : public SVCore::ITextManager {
public:
    // Creates the manager, then InitializeInGame().
    void Initialise();
    // Sets the language from the device language code of the facade's core access.
    void InitializeInGame();

    std::string Get(std::string_view key) const override;
    std::string Get(std::string_view key, int index) const;
    std::string GetRandom(std::string_view arrayKey) const;
    int Count(std::string_view key) const;
    std::vector<std::string> GetAll(std::string_view key) const;
    bool Contains(std::string_view key) const;

    // Nullptr before Initialise.
    const LocalisationManager* Manager() const { return m_localisationManager.get(); }

private:
    std::unique_ptr<LocalisationManager> m_localisationManager;
};

}  // namespace SVLocalisation::Localisation
