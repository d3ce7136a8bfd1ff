#pragma once
// GDPRManager: decides whether the player may be tracked and keeps the
// privacy consent in step in three places: the device's save data
// (GDPRAnswers), the back end's consent record and the device's ad-tracking
// permission. Outside the consent region (the settings' "euCountries"; an
// empty or missing region counts as inside) tracking is always allowed;
// inside it needs both the tracking permission and a stored "agree" for the
// current policy version.
//
// Every verdict (UpdateConsent) raises GDPREvents::GDPRCanTrackEvent at once
// and DelayedGDPRCanTrackEvent 2.0 s of game time later, and switches the
// platform's usage analytics with it. The consent pop-up (PopUpGDPR) shows at
// most once per run, when an answer for the current version is missing.
//
// Reconciliation with the back end (UpdateRecord) runs whenever both a
// settings update and a player answer have arrived in this run, in either
// order; a player answer without a record counts as a record of none, which
// uploads the local answers.
//
// Lifetime: the start-up sequence owns the manager for the run; the facade,
// the player handler and the ads module reach it through handles. The
// delegate (the boot scene's GDPRInterface) is held through a handle that
// reads as none once it is gone. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analytics/gdpr/gdpr_data.h"
#include "backend/services/gdpr/gdpr_consent_record.h"
#include "backend/services/gdpr/gdpr_server.h"
#include "core/events/event.h"
#include "core/facade/module_interfaces.h"
#include "core/handles/module_handle.h"
#include "engine/prefab.h"

namespace SVGDPR {

class GDPRManager : public SVCore::IGDPRManager {
public:
    // The supplier of the consent data, the pop-up template and the show override.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual std::shared_ptr<const GDPRData> GetGDPRData() = 0;
        virtual std::shared_ptr<const Engine::Prefab> GetGDPRPopUpTemplate() = 0;
        // True: the game decides when the pop-up is tried (start-up and resume leave it).
        virtual bool ProjectOverrideGDPRShow() = 0;
    };

    static constexpr const char* DEVICE_CONSENT = "device_constent";
    static constexpr const char* CONSENTED = "consented";
    static constexpr const char* REFUSED = "refused";
    static constexpr const char* ADMIN_REVOKED = "admin_revoked";
    static constexpr const char* PREF_GDPR_NEVER_ASKED = "prefs_gdpr_never_asked";
    static constexpr double DELAYED_EVENT_SECONDS = 2.0;

    GDPRManager() = default;
    ~GDPRManager() override;
    GDPRManager(const GDPRManager&) = delete;
    GDPRManager& operator=(const GDPRManager&) = delete;

    void Initialise(SVCore::ModuleHandle<IDelegate> myDelegate);

    void CheckEUCountry();
    void SetGDPRData(std::shared_ptr<const GDPRData> data);
    void CheckGPDR() override;
    bool IsItTimeForGPDR() const;
    bool HasAnsweredGDPR() const override;
    bool HasGivenConsent() const override;
    // The latest verdict; false before the first.
    bool CanTrack() const override { return m_canTrack; }
    bool WasConsentAsked() const;
    void GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled, const std::string& error);
    void UpdateConsent();
    void PopupClosed();
    void HandleGameSettingsUpdated();
    void SetConsentRecord(const std::shared_ptr<SVServer::Requests::GDPRConsentRecord>& record) override;
    void UpdateRecord();
    void UpdateConsentRecord(const std::shared_ptr<SVServer::Requests::GDPRConsentRecord>& record, bool agreed,
                             int64_t timeStamp, const std::string& consentID);
    void DoOnApplicationPause(bool pause) override;
    // Kept for the advertising module; nothing in the start-up calls it.
    void SetAdsManager(SVCore::ModuleHandle<SVCore::IAdsManager> adsManager) { m_adsManager = std::move(adsManager); }

    // Read-back (reports and tests).
    const std::shared_ptr<const GDPRData>& GetData() const { return m_data; }
    const std::shared_ptr<SVServer::Requests::GDPRConsentRecord>& GetRecord() const { return m_record; }
    // The region last read from the device (empty when it has none).
    const std::string& GetRegion() const { return m_region; }
    bool IsEUCountry() const { return m_euCountry; }
    bool PopupShown() const { return m_popupShown; }
    bool TrackingEnabled() const { return m_trackingEnabled; }
    bool HasVerdict() const { return m_hasVerdict; }
    // How many reconciliations with the back end's record ran in this run.
    int32_t RecordUpdates() const { return m_recordUpdates; }
    SVCore::IAdsManager* GetAdsManager() const { return m_adsManager.Get(); }

private:
    bool Enabled() const;
    void RequestAdvertisingIdentifier();
    void Upload(const std::string& consentID, bool agreed, int64_t time);

    SVCore::ModuleHandle<IDelegate> m_delegate;
    std::shared_ptr<const GDPRData> m_data;
    std::unique_ptr<SVServer::Requests::GDPRServer> m_server;
    std::shared_ptr<SVServer::Requests::GDPRConsentRecord> m_record;
    SVCore::ModuleHandle<SVCore::IAdsManager> m_adsManager;
    std::string m_region;
    bool m_popupShown = false;
    bool m_trackingEnabled = false;
    bool m_constentGiven = false;
    bool m_euCountry = true;
    bool m_hasGameSettings = false;
    bool m_hasPlayerAnswer = false;
    bool m_gdpr_never_asked = true;
    bool m_canTrack = false;
    bool m_hasVerdict = false;
    int32_t m_recordUpdates = 0;
    SVCore::Events::EventToken m_settingsToken;
    // Expires with the manager; the advertising-id answer watches it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace SVGDPR
