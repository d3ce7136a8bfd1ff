#pragma once
// PopUpGDPR: the pop-up that asks for privacy consent. The consent manager
// shows it from the boot scene's template and configures it with the consent
// data: a title, the body paragraphs and policy links of the data (the first
// of each in the template's own elements, later ones as copies in the text
// group), a tick box that unlocks the accept button, and, when the settings'
// "allowNoConsent" is true, a decline button and a footer.
//
// An answer is stored and written to storage at once (GDPRAnswers), then
// uploaded. Declining closes the pop-up; agreeing removes the paragraph and
// link copies and shows the revoke text in the first paragraph until the
// player closes the pop-up. The pop-up's record ("player_popup") gets the
// close type "No Thanks" or "Agree".
//
// Links are outside input: only https links are opened (through
// SVCore::Application::OpenURL); any other is logged and nothing opens.
//
// Lifetime rule: every element is an object of the pop-up's own tree, held
// through handles, so a part the engine destroyed first reads as missing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/gdpr/gdpr_data.h"
#include "backend/services/gdpr/gdpr_server.h"
#include "core/ui/popups/pop_up_base.h"
#include "core/ui/popups/pop_up_button_bindings.h"
#include "engine/color.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace SVGDPR {

class PopUpGDPR : public SVUserInterface::PopUpBase {
public:
    static constexpr const char* EVENT_LINK_PRESSED = "gdpr_link_pressed";
    static constexpr const char* EVENT_POPUP_SHOWN = "gdpr_popup_shown";
    static constexpr const char* EVENT_NO_THANKS_PRESSED = "gdpr_no_thanks_pressed";
    static constexpr const char* EVENT_AGREE_PRESSED = "gdpr_I_agree_ok_pressed";
    static constexpr const char* PARAM_VERSION = "version";
    static constexpr const char* PARAM_NO_CONSENT_ALLOWED = "no_consent_allowed";
    static constexpr const char* CLOSE_TYPE_NO_THANKS = "No Thanks";
    static constexpr const char* CLOSE_TYPE_AGREE = "Agree";

    using Buttons = SVUserInterface::PopUpButtonBindings<PopUpGDPR>;
    // "OnTickPressed", "OnAgreePressed" (agreeing), "OnNoThanksPressed"
    // (declining) and "OnClosedPopUpPressed" (the base's close).
    static const Buttons::Entry BUTTON_HANDLERS[4];

    void Configure(std::shared_ptr<const GDPRData> data);
    void OnLinkPressed(const std::string& link);
    void OnTickPressed();
    void OnAgreePressed(bool agreed);
    void OnAgreeButtonPressed() { OnAgreePressed(true); }
    void OnNoThanksPressed() { OnAgreePressed(false); }

    // The template's parts.
    struct Parts {
        Engine::Text* title = nullptr;
        Engine::Text* body = nullptr;
        Engine::Text* link = nullptr;  // with a Button on its object
        Engine::Text* footer = nullptr;
        Engine::GameObject* textGroup = nullptr;
        Engine::GameObject* tick = nullptr;
        Engine::Button* ok = nullptr;
        Engine::Text* textOk = nullptr;
        Engine::GameObject* acceptGroup = nullptr;
        Engine::GameObject* revokeGroup = nullptr;
        Engine::GameObject* noThanks = nullptr;
    };
    void SetParts(const Parts& parts);
    Buttons& GetButtons() { return m_buttons; }
    // Reads the template's fields (the parts by reference and "buttons").
    static void RegisterComponentType();

    // Read-back (tests and reports).
    Engine::Text* Title() const { return m_title.Get(); }
    Engine::Text* Body() const { return m_body.Get(); }
    Engine::Text* Footer() const { return m_footer.Get(); }
    Engine::GameObject* Tick() const { return m_tick.Get(); }
    Engine::Button* Ok() const { return m_ok.Get(); }
    Engine::Text* TextOk() const { return m_textOk.Get(); }
    Engine::GameObject* TextGroup() const { return m_textGroup.Get(); }
    Engine::GameObject* AcceptGroup() const { return m_acceptGroup.Get(); }
    Engine::GameObject* RevokeGroup() const { return m_revokeGroup.Get(); }
    Engine::GameObject* NoThanks() const { return m_noThanks.Get(); }
    // Every paragraph copy and every link, in layout order (none once removed).
    std::vector<Engine::Text*> TextElements() const;
    const std::shared_ptr<const GDPRData>& Data() const { return m_data; }

protected:
    void Awake() override;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    static bool AllowNoConsent();
    // The element itself for the first entry, else a copy of it in the text group.
    Engine::Text* ElementFor(Engine::Text* original, size_t index);
    void ShowAskingState();

    Engine::Ref<Engine::Text> m_title;
    Engine::Ref<Engine::Text> m_body;
    Engine::Ref<Engine::Text> m_link;
    Engine::Ref<Engine::Text> m_footer;
    Engine::Ref<Engine::GameObject> m_textGroup;
    Engine::Ref<Engine::GameObject> m_tick;
    Engine::Ref<Engine::Button> m_ok;
    Engine::Ref<Engine::Text> m_textOk;
    Engine::Ref<Engine::GameObject> m_acceptGroup;
    Engine::Ref<Engine::GameObject> m_revokeGroup;
    Engine::Ref<Engine::GameObject> m_noThanks;
    std::shared_ptr<const GDPRData> m_data;
    std::unique_ptr<SVServer::Requests::GDPRServer> m_server;
    Engine::Color m_textOkStartColor = Engine::Color::White();
    std::vector<Engine::Ref<Engine::Text>> m_text;
    Buttons m_buttons;
};

}  // namespace SVGDPR
