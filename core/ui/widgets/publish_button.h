#pragma once
// The publisher's button inside the settings pop-up: it opens the settings
// document's publishing link. The link is read when the button starts (an
// absent or empty one hides the button's own object) and again at each press,
// so a press opens the link of the document current at that moment. A press
// of the button on the same object runs OnPublishPressed.

#include <optional>
#include <string>

#include "engine/component.h"

namespace SVCore::UI {

class PublishButton : public Engine::Component {
public:
    static constexpr const char* EVENT_PUBLISH_PRESSED = "settings_publish_pressed";

    // The current document's publishing link, or none.
    std::optional<std::string> GetURL() const;
    void OnPublishPressed();
    // The link read when the button started.
    const std::optional<std::string>& Url() const { return m_url; }

protected:
    void Awake() override;
    void Start() override;

private:
    std::optional<std::string> m_url;
};

}  // namespace SVCore::UI
