/*
 * Carries the consent pop-up from its template parts to a stored answer. Part references come in
 * through SetParts and are re-pointed in OnCloned; Awake needs them in place to save the caption's
 * colour. Configure then fills the elements and arms the links, and the button table routes
 * presses to the tick and answer handlers. The list m_text ties showing to answering: Configure
 * and ElementFor add the removable elements to it, and OnAgreePressed destroys exactly those.
 * Until Configure has received data, an answer is ignored.
 */
#include "analytics/gdpr/pop_up_gdpr.h"

#include <utility>

#include "analytics/gdpr/gdpr_answers.h"
#include "core/device/application.h"
#include "core/facade/kestrun.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "engine/type_name.h"
#include "platform/clock.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/analytics/gdpr.h"

namespace SVGDPR {

namespace {

// Without a localisation module the result is empty, so the caller blanks its element instead of
// leaving the template's text.
std::string Localised(std::string_view key) {
    auto* localisation = SVCore::Kestrun::Localisation();
    return localisation ? localisation->GetLocalisedString(key) : std::string();
}

// Events are dropped, not queued, while there is no analytics module.
void Send(const std::string& eventName, const std::vector<SVCore::AnalyticsParam>& params) {
    auto* analytics = SVCore::Kestrun::Analytics();
    if (!analytics) return;
    if (params.empty())
        analytics->SendEvent(eventName);
    else
        analytics->SendEvent(eventName, params);
}

// Only secure web links leave the pop-up: the data's links are outside input.
bool IsHttpsLink(std::string_view link) {
    constexpr std::string_view SCHEME = "https://";
    if (link.size() <= SCHEME.size()) return false;
    for (size_t i = 0; i < SCHEME.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(link[i])) != SCHEME[i]) return false;
    return true;
}

void SetActive(Engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// The two answers go through wrappers without arguments, because OnAgreePressed itself needs a
// bool that a button press does not supply.
const PopUpGDPR::Buttons::Entry PopUpGDPR::BUTTON_HANDLERS[4] = {
    {"OnTickPressed", &PopUpGDPR::OnTickPressed},
    {"OnAgreePressed", &PopUpGDPR::OnAgreeButtonPressed},
    {"OnNoThanksPressed", &PopUpGDPR::OnNoThanksPressed},
    {"OnClosedPopUpPressed", &PopUpGDPR::OnClosedPopUpPressed},
};

void PopUpGDPR::SetParts(const Parts& parts) {
    m_title = parts.title;
    m_body = parts.body;
    m_link = parts.link;
    m_footer = parts.footer;
    m_textGroup = parts.textGroup;
    m_tick = parts.tick;
    m_ok = parts.ok;
    m_textOk = parts.textOk;
    m_acceptGroup = parts.acceptGroup;
    m_revokeGroup = parts.revokeGroup;
    m_noThanks = parts.noThanks;
}

void PopUpGDPR::Awake() {
    PopUpBase::Awake();
    CreateSchema();
    m_server = std::make_unique<SVServer::Requests::GDPRServer>();
    // Saved before anything recolours the caption; this is the look of the locked button that
    // unticking restores.
    if (Engine::Text* caption = m_textOk.Get()) m_textOkStartColor = caption->GetColor();
}

// Every reference is replaced by its counterpart in the new tree. A new element field needs a line
// here as well as in SetParts and RegisterComponentType.
void PopUpGDPR::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    m_title = map.Map(m_title.Get());
    m_body = map.Map(m_body.Get());
    m_link = map.Map(m_link.Get());
    m_footer = map.Map(m_footer.Get());
    m_textGroup = map.Map(m_textGroup.Get());
    m_tick = map.Map(m_tick.Get());
    m_ok = map.Map(m_ok.Get());
    m_textOk = map.Map(m_textOk.Get());
    m_acceptGroup = map.Map(m_acceptGroup.Get());
    m_revokeGroup = map.Map(m_revokeGroup.Get());
    m_noThanks = map.Map(m_noThanks.Get());
    for (auto& text : m_text) text = map.Map(text.Get());
    m_buttons.OnCloned(*this, map);
}

// Missing settings or a missing gdpr section count as false, which hides the decline button. The
// value is read afresh on each call, so a later event can differ from what the pop-up was shown
// with.
bool PopUpGDPR::AllowNoConsent() {
    auto document = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    return document && document->gdpr && document->gdpr->allowNoConsent;
}

// Only copies are added to m_text here; the original is returned unlisted. Copies go beside the
// original when there is no text group. The result is null if the original is missing or the copy
// has no Text.
Engine::Text* PopUpGDPR::ElementFor(Engine::Text* original, size_t index) {
    if (!original || index == 0) return original;
    Engine::GameObject* group = m_textGroup.Get();
    Engine::GameObject* copy =
        Engine::Instantiate(original->GetGameObject(), group ? group->GetTransform() : original->GetTransform()->Parent());
    Engine::Text* text = copy ? copy->GetComponent<Engine::Text>() : nullptr;
    if (text) m_text.emplace_back(text);
    return text;
}

// Sets the locked state explicitly, so the pop-up starts unticked whatever state the template was
// saved in.
void PopUpGDPR::ShowAskingState() {
    SetActive(m_tick.Get(), false);
    if (Engine::Button* ok = m_ok.Get()) ok->SetInteractable(false);
    if (Engine::Text* caption = m_textOk.Get()) caption->SetColor(m_textOkStartColor);
    SetActive(m_acceptGroup.Get(), true);
    SetActive(m_revokeGroup.Get(), false);
}

void PopUpGDPR::Configure(std::shared_ptr<const GDPRData> data) {
    m_data = std::move(data);
    if (!m_data) return;
    ShowAskingState();
    if (Engine::Text* title = m_title.Get()) title->SetText(Localised(m_data->titleKey));
    // An empty key keeps the caption that the template already has.
    if (Engine::Text* caption = m_textOk.Get(); caption && !m_data->acceptButton.empty())
        caption->SetText(Localised(m_data->acceptButton));
    // Two entries with all keys set leave m_text as first link, second paragraph, second link. The
    // first paragraph is left out because it must survive to show the revoke text. An empty key
    // makes no element, but the index still counts: a paragraph in entry 1 is a copy even if entry
    // 0 has none.
    for (size_t i = 0; i < m_data->bodyLinks.size(); ++i) {
        const GDPRData::BodyLink& entry = m_data->bodyLinks[i];
        if (!entry.bodyKey.empty())
            if (Engine::Text* body = ElementFor(m_body.Get(), i)) body->SetText(Localised(entry.bodyKey));
        if (entry.linkKey.empty()) continue;
        Engine::Text* link = ElementFor(m_link.Get(), i);
        if (!link) continue;
        link->SetText(Localised(entry.linkKey));
        // ElementFor has already listed the copies, so only the original link is added here;
        // adding the others would list them twice.
        if (i == 0) m_text.emplace_back(link);
        if (Engine::Button* button = link->GetGameObject()->GetComponent<Engine::Button>()) {
            // A copy carries the original's listener: each link opens its own address.
            button->RemoveAllListeners();
            // The listener holds a handle, so a press after the pop-up is gone does nothing. The
            // address is copied because the entry belongs to m_data, which another Configure call
            // can replace.
            const Engine::Ref<PopUpGDPR> self(this);
            button->AddListener([self, address = entry.link] {
                if (PopUpGDPR* popUp = self.Get()) popUp->OnLinkPressed(address);
            });
        }
    }
    // Read once, so the decline button, the footer and the event agree.
    const bool allowNoConsent = AllowNoConsent();
    SetActive(m_noThanks.Get(), allowNoConsent);
    if (Engine::Text* footer = m_footer.Get()) {
        footer->SetText(Localised(m_data->footerKey));
        footer->GetGameObject()->SetActive(allowNoConsent);
    }
    Send(EVENT_POPUP_SHOWN, {{PARAM_NO_CONSENT_ALLOWED, SVCore::Utils::JsonValue(allowNoConsent)}});
}

void PopUpGDPR::OnLinkPressed(const std::string& link) {
    // Sent before the address is checked, so a press on a refused link is counted too.
    Send(EVENT_LINK_PRESSED, {{PARAM_VERSION, SVCore::Utils::JsonValue(m_data ? m_data->version : std::string())},
                              {PARAM_NO_CONSENT_ALLOWED, SVCore::Utils::JsonValue(AllowNoConsent())}});
    if (!IsHttpsLink(link)) {
        Engine::Log::Warning("Consent pop-up: a policy link that is not an https address was not opened");
        return;
    }
    SVCore::Application::OpenURL(link, "Consent pop-up policy link");
}

void PopUpGDPR::OnTickPressed() {
    Engine::GameObject* tick = m_tick.Get();
    if (!tick) return;
    tick->SetActive(!tick->ActiveSelf());
    // The new state is read back from the object, which is the only place the tick is kept. One
    // press unlocks the button and turns its caption white; the next locks it and restores the
    // saved colour.
    const bool ticked = tick->ActiveSelf();
    if (Engine::Button* ok = m_ok.Get()) ok->SetInteractable(ticked);
    if (Engine::Text* caption = m_textOk.Get()) caption->SetColor(ticked ? Engine::Color::White() : m_textOkStartColor);
}

void PopUpGDPR::OnAgreePressed(bool agreed) {
    // Without data there is no version to file the answer under, and a press while closing must
    // not record a second answer.
    if (!m_data || IsClosing()) return;
    const std::string& version = m_data->version;
    // One time stamp serves both the stored answer and the upload, so the two can be matched.
    const int64_t time = Platform::Clock::NowMillis();
    // On storage before anything else: a run killed now keeps the answer.
    GDPRAnswers::Store(version, agreed, time);
    if (m_server) m_server->UpdateGDPRAgreed(version, agreed, time);
    if (!agreed) {
        Send(EVENT_NO_THANKS_PRESSED, {});
        if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_TYPE_NO_THANKS);
        Close();
        return;
    }
    // Elements already destroyed read as null and are skipped. Clearing the list afterwards makes
    // TextElements report none at once.
    for (auto& text : m_text)
        if (Engine::Text* element = text.Get()) Engine::Destroy(element->GetGameObject());
    m_text.clear();
    if (Engine::Text* body = m_body.Get()) body->SetText(Localised(m_data->revokeConsentAndroidKey));
    if (Engine::Text* footer = m_footer.Get()) footer->GetGameObject()->SetActive(false);
    SetActive(m_acceptGroup.Get(), false);
    SetActive(m_noThanks.Get(), false);
    SetActive(m_revokeGroup.Get(), true);
    Send(EVENT_AGREE_PRESSED, {{PARAM_NO_CONSENT_ALLOWED, SVCore::Utils::JsonValue(AllowNoConsent())}});
    // The pop-up stays open here, so the close type is set ahead of the player's later close
    // press.
    if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_TYPE_AGREE);
}

// The order is that of insertion in Configure.
std::vector<Engine::Text*> PopUpGDPR::TextElements() const {
    std::vector<Engine::Text*> elements;
    for (const auto& text : m_text)
        if (Engine::Text* element = text.Get()) elements.push_back(element);
    return elements;
}

void PopUpGDPR::RegisterComponentType() {
    Engine::ComponentRegistry::Register<PopUpGDPR>(
        Engine::TypeName<PopUpGDPR>(), [](PopUpGDPR& p, const nlohmann::json& f, const Engine::PrefabContext& ctx) {
            // The contains check comes first because indexing a const JSON object with an absent
            // key is undefined. An absent field becomes a null part, which the methods above
            // tolerate.
            auto text = [&](const char* name) {
                return f.contains(name) ? ctx.ResolveComponent<Engine::Text>(f[name]) : nullptr;
            };
            auto object = [&](const char* name) { return f.contains(name) ? ctx.ResolveObject(f[name]) : nullptr; };
            Parts parts;
            parts.title = text("title");
            parts.body = text("body");
            parts.link = text("link");
            parts.footer = text("footer");
            parts.textGroup = object("textGroup");
            parts.tick = object("tick");
            parts.ok = f.contains("ok") ? ctx.ResolveComponent<Engine::Button>(f["ok"]) : nullptr;
            parts.textOk = text("textOk");
            parts.acceptGroup = object("acceptGroup");
            parts.revokeGroup = object("revokeGroup");
            parts.noThanks = object("noThanks");
            p.SetParts(parts);
            p.GetButtons().BindFields(p, BUTTON_HANDLERS, f, ctx);
        });
}

}  // namespace SVGDPR
