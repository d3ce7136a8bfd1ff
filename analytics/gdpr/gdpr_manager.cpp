/*
 * Decides whether the player may be tracked and tells the rest of the program. The verdict joins
 * the region, the device's tracking setting and the stored consent answer; UpdateConsent computes
 * it, raises the events and sets the platform's switches. Initialise comes first: it settles the
 * region before any verdict, asks for the device setting and may show the pop-up. Later the game
 * settings and the server's consent record arrive in either order, and once both are there
 * UpdateRecord compares the local answers with the record and uploads those the server lacks.
 */
#include "analytics/gdpr/gdpr_manager.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "analytics/gdpr/gdpr_answers.h"
#include "analytics/gdpr/gdpr_events.h"
#include "analytics/gdpr/pop_up_gdpr.h"
#include "core/facade/kestrun.h"
#include "core/ui/popups/pop_up_base.h"
#include "core/utils/coroutine_helper.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "platform/device/advertising_id.h"
#include "platform/clock.h"
#include "platform/services/usage_analytics.h"
#include "platform/storage/key_value_store.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/manager/game_settings_events.h"
#include "settings/sections/analytics/gdpr.h"

namespace SVGDPR {

namespace {

using SVServer::Requests::GDPRConsentRecord;

// None when there is no settings document or it has no consent section, so callers test the
// result.
std::shared_ptr<SVGameSettings::GameSettings::GDPR> Settings() {
    auto document = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    return document ? document->gdpr : nullptr;
}

// The verdict is a by-value parameter and lives in the routine, so the delayed event repeats its
// own verdict even when a newer one has come since.
Engine::Routine SendDelayedVerdict(bool canTrack) {
    co_await Engine::WaitForSeconds(GDPRManager::DELAYED_EVENT_SECONDS);
    GDPREvents::SendDelayedGDPRCanTrackEvent(canTrack);
}

// One switch of the platform's usage analytics; a failure is logged and the rest still run.
template <class F>
void Switch(const char* name, F&& set) {
    try {
        set();
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("Consent: switching the platform's ") + name + " failed: " + e.what());
    }
}

}  // namespace

GDPRManager::~GDPRManager() {
    SVGameSettings::GameSettings::GameSettingsEvents::GameSettingsUpdated().Unsubscribe(m_settingsToken);
}

void GDPRManager::Initialise(SVCore::ModuleHandle<IDelegate> myDelegate) {
    // The store holds 1 once the pop-up has been closed, the opposite sense of the member: a
    // missing key reads 0, and 0 != 1 gives never asked.
    m_gdpr_never_asked = Platform::KeyValueStore::Default().GetInt(PREF_GDPR_NEVER_ASKED, 0) != 1;
    m_delegate = std::move(myDelegate);
    m_server = std::make_unique<SVServer::Requests::GDPRServer>();
    m_settingsToken = SVGameSettings::GameSettings::GameSettingsEvents::GameSettingsUpdated().Subscribe(
        [self = SVCore::ModuleHandle<GDPRManager>(this)] {
            if (GDPRManager* manager = self.Get()) manager->HandleGameSettingsUpdated();
        });
    CheckEUCountry();
    RequestAdvertisingIdentifier();
    IDelegate* delegate = m_delegate.Get();
    SetGDPRData(delegate ? delegate->GetGDPRData() : nullptr);
    // Fetched again because SetGDPRData raises events synchronously, and a handler may have
    // removed the delegate meanwhile.
    delegate = m_delegate.Get();
    if (!delegate || !delegate->ProjectOverrideGDPRShow()) CheckGPDR();
}

void GDPRManager::RequestAdvertisingIdentifier() {
    Platform::AdvertisingId::RequestAdvertisingIdentifierAsync(
        [self = SVCore::ModuleHandle<GDPRManager>(this), alive = std::weak_ptr<const bool>(m_alive)](
            const std::string& id, bool tracking, const std::string& error) {
            // The answer may come after the manager is gone; the weak flag has then expired and
            // the answer is dropped.
            if (alive.expired()) return;
            if (GDPRManager* manager = self.Get()) manager->GotAdvertisingIdentifier(id, tracking, error);
        });
}

bool GDPRManager::Enabled() const {
    auto settings = Settings();
    return settings && settings->enabled;
}

void GDPRManager::CheckEUCountry() {
    auto* core = SVCore::Kestrun::Core();
    std::optional<std::string> region = core ? core->DeviceGetRegion() : std::nullopt;
    m_region = region.value_or(std::string());
    // An unknown region is treated as inside the consent region, so the player is asked rather
    // than tracked without an answer.
    if (m_region.empty()) {
        m_euCountry = true;
        return;
    }
    std::string upper = m_region;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto settings = Settings();
    // A list in the settings replaces the built-in one. Only the region is converted to upper
    // case, so "de" matches an entry "DE" but an entry "de" matches nothing.
    const std::vector<std::string> countries = settings && settings->euCountries
                                                   ? *settings->euCountries
                                                   : SVGameSettings::GameSettings::GDPR::DefaultEuCountries();
    m_euCountry = std::find(countries.begin(), countries.end(), upper) != countries.end();
}

void GDPRManager::SetGDPRData(std::shared_ptr<const GDPRData> data) {
    m_data = std::move(data);
    // Restores the answer of an earlier run before the verdict is computed. Answers belong to a
    // policy version, so a new version starts without one.
    if (m_data) m_constentGiven = GDPRAnswers::Agreed(m_data->version).value_or(false);
    UpdateConsent();
}

void GDPRManager::CheckGPDR() {
    if (!IsItTimeForGPDR()) return;
    IDelegate* delegate = m_delegate.Get();
    std::shared_ptr<const Engine::Prefab> popUpTemplate = delegate ? delegate->GetGDPRPopUpTemplate() : nullptr;
    if (!popUpTemplate || !m_data) return;
    PopUpGDPR* popUp = SVUserInterface::PopUpBase::ShowPopup<PopUpGDPR>(
        popUpTemplate, [self = SVCore::ModuleHandle<GDPRManager>(this)] {
            if (GDPRManager* manager = self.Get()) manager->PopupClosed();
        });
    // Marked as shown only when a pop-up really came up, so a failed attempt is tried again on a
    // later check.
    if (!popUp) return;
    popUp->Configure(m_data);
    m_popupShown = true;
}

bool GDPRManager::IsItTimeForGPDR() const {
    if (m_popupShown || !m_data) return false;
    return Enabled() && m_euCountry && !HasAnsweredGDPR();
}

bool GDPRManager::HasAnsweredGDPR() const {
    // Outside the region there is nothing to ask, which counts as answered.
    if (!m_euCountry) return true;
    if (!m_data) return false;
    return GDPRAnswers::Agreed(m_data->version).has_value();
}

bool GDPRManager::HasGivenConsent() const {
    if (!Enabled()) return false;
    // Without the data the answer is the verdict's consent term: none given
    // inside the region, none needed outside.
    if (!m_data) return !m_euCountry;
    return GDPRAnswers::Agreed(m_data->version).value_or(false);
}

bool GDPRManager::WasConsentAsked() const { return !m_euCountry || !m_gdpr_never_asked; }

void GDPRManager::GotAdvertisingIdentifier(const std::string&, bool trackingEnabled, const std::string&) {
    m_trackingEnabled = trackingEnabled;
    const std::optional<bool> stored = GDPRAnswers::Agreed(DEVICE_CONSENT);
    // Stored only when the setting is new or has changed, so the time kept is that of the last
    // change and not of the last query.
    if (!stored || *stored != trackingEnabled)
        GDPRAnswers::Store(DEVICE_CONSENT, trackingEnabled, Platform::Clock::NowMillis());
    UpdateConsent();
}

void GDPRManager::UpdateConsent() {
    // Inside the region both the device setting and the consent are needed: an answer of yes with
    // tracking off gives false. Outside it the verdict is true whatever the other two say.
    const bool canTrack = !m_euCountry || (m_trackingEnabled && m_constentGiven);
    m_canTrack = canTrack;
    m_hasVerdict = true;
    GDPREvents::SendGDPRCanTrackEvent(canTrack);
    // Each verdict has its own delayed event; several may be pending.
    if (auto* host = SVCore::Utils::CoroutineHelper::Instance()) host->Run(SendDelayedVerdict(canTrack));
    using Platform::UsageAnalytics;
    Switch("usage analytics", [&] { UsageAnalytics::SetEnabled(canTrack); });
    Switch("device statistics", [&] { UsageAnalytics::SetDeviceStatisticsEnabled(canTrack); });
    // The flag limits tracking, so it takes the inverted verdict.
    Switch("limit-user-tracking flag", [&] { UsageAnalytics::SetLimitUserTracking(!canTrack); });
    Switch("performance reporting", [&] { UsageAnalytics::SetPerformanceReportingEnabled(canTrack); });
}

void GDPRManager::PopupClosed() {
    auto& store = Platform::KeyValueStore::Default();
    store.SetInt(PREF_GDPR_NEVER_ASKED, 1);
    if (!store.Flush()) Engine::Log::Warning("Consent: the pop-up's close could not be flushed; it waits for the next flush");
    m_gdpr_never_asked = false;
    // Read back from the store, as the close callback carries no answer; a pop-up closed without
    // one counts as no consent.
    m_constentGiven = m_data && GDPRAnswers::Agreed(m_data->version).value_or(false);
    UpdateConsent();
}

void GDPRManager::HandleGameSettingsUpdated() {
    Upload(DEVICE_CONSENT, m_trackingEnabled, GDPRAnswers::TimeAgreed(DEVICE_CONSENT));
    // The new settings may bring another country list, so the region is judged again before the
    // record is compared.
    CheckEUCountry();
    m_hasGameSettings = true;
    if (m_hasPlayerAnswer) UpdateRecord();
}

void GDPRManager::SetConsentRecord(const std::shared_ptr<GDPRConsentRecord>& record) {
    m_record = record;
    // Set even for an empty record: the server has then answered that it holds none, and
    // UpdateConsentRecord uploads the local values.
    m_hasPlayerAnswer = true;
    if (m_hasGameSettings) UpdateRecord();
}

void GDPRManager::UpdateRecord() {
    if (!m_data) return;
    ++m_recordUpdates;
    const std::string& version = m_data->version;
    m_constentGiven = GDPRAnswers::Agreed(version).value_or(false);
    const int64_t t1 = GDPRAnswers::TimeAgreed(version);
    const int64_t t2 = GDPRAnswers::TimeAgreed(DEVICE_CONSENT);
    // The record may be replaced by a player answer while it is read; hold it.
    const std::shared_ptr<GDPRConsentRecord> record = m_record;
    UpdateConsentRecord(record, m_constentGiven, t1, version);
    UpdateConsentRecord(record, m_trackingEnabled, t2, DEVICE_CONSENT);
    // Read again because an admin revocation in the record may just have overwritten the stored
    // answer.
    m_constentGiven = GDPRAnswers::Agreed(version).value_or(false);
    UpdateConsent();
}

void GDPRManager::UpdateConsentRecord(const std::shared_ptr<GDPRConsentRecord>& record, bool agreed, int64_t timeStamp,
                                      const std::string& consentID) {
    if (!record) {
        Upload(consentID, agreed, timeStamp);
        return;
    }
    bool matched = false;
    bool serverValue = false;
    if (record->consents) {
        for (const auto& element : *record->consents) {
            if (!element || element->consentID.value_or(std::string()) != consentID) continue;
            matched = true;
            const std::string status = element->status.value_or(std::string());
            if (status == CONSENTED) {
                serverValue = true;
            } else if (status == REFUSED) {
                serverValue = false;
            } else if (status == ADMIN_REVOKED) {
                // A revocation overrides the local answer. Time 0 marks it older than any later
                // answer of the player, and with both values now false nothing is uploaded for
                // this entry.
                GDPRAnswers::Store(consentID, false, 0);
                serverValue = false;
                agreed = false;
            }
            // Uploads only a differing answer that is newer here. With a local yes at 2000 and a
            // server refusal at 1000 the yes is sent; with the refusal at 3000 nothing is sent and
            // the local answer stays.
            if (serverValue != agreed && element->deviceTime < timeStamp) Upload(consentID, agreed, timeStamp);
        }
    }
    // The server knows nothing of this id yet, so the local value goes up whatever its time.
    if (!matched) Upload(consentID, agreed, timeStamp);
}

void GDPRManager::Upload(const std::string& consentID, bool agreed, int64_t time) {
    if (m_server) m_server->UpdateGDPRAgreed(consentID, agreed, time);
}

void GDPRManager::DoOnApplicationPause(bool pause) {
    if (pause) return;
    // The player may have changed the device's tracking setting while away, so it is queried again
    // on each resume.
    RequestAdvertisingIdentifier();
    IDelegate* delegate = m_delegate.Get();
    if (!delegate || !delegate->ProjectOverrideGDPRShow()) CheckGPDR();
}

}  // namespace SVGDPR
