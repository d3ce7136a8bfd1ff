/*
 * Ties the button on the same object to the link from SettingsLinks: waking registers the
 * listener, starting decides visibility, and a press looks the link up afresh.
 */
#include "core/ui/widgets/publish_button.h"

#include "core/device/application.h"
#include "core/facade/kestrun.h"
#include "core/ui/widgets/settings_links.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/button.h"

namespace SVCore::UI {

void PublishButton::Awake() {
    Engine::Button* button = GetGameObject()->GetComponent<Engine::Button>();
    if (!button) return;
    // The listener holds a handle, so a press that arrives after this component is gone does
    // nothing.
    const Engine::Ref<PublishButton> self(this);
    button->AddListener([self] {
        if (PublishButton* publishButton = self.Get()) publishButton->OnPublishPressed();
    });
}

void PublishButton::Start() {
    m_url = GetURL();
    if (!m_url || m_url->empty()) GetGameObject()->SetActive(false);
}

std::optional<std::string> PublishButton::GetURL() const { return SettingsLinks::Current().publishingLink; }

void PublishButton::OnPublishPressed() {
    // Sent before the link check, so a press without a link is reported too.
    if (auto* analytics = Kestrun::Analytics()) analytics->SendEvent(EVENT_PUBLISH_PRESSED);
    const std::optional<std::string> url = GetURL();
    if (!url || url->empty()) return;
    Application::OpenURL(*url, "Settings publisher page");
}

}  // namespace SVCore::UI
