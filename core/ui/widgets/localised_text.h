#pragma once
// Gives the text element on its object the localised text of a key when it
// wakes, so that a packaged template shows the language of the run. Without
// the localisation module, a text element or the key in the language in use,
// the template's own text stays.

#include <string>

#include "engine/component.h"

namespace SVCore::UI {

class LocalisedText : public Engine::Component {
public:
    const std::string& Key() const { return m_key; }
    void SetKey(std::string key) { m_key = std::move(key); }

protected:
    // On waking, so that a caller that fills the text after showing the
    // template (an information pop-up's override) has the last word.
    void Awake() override;

private:
    std::string m_key;
};

}  // namespace SVCore::UI
