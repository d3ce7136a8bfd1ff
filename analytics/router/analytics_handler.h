#pragma once
// AnalyticsHandler: the router of named analytics events. It keeps an ordered
// list of providers and hands every call to each of them in list order; each
// provider drops events by its sampling lists from the settings document
// ("analyticsSampling"), applied at Initialize and once more on the first
// settings update after it. The providers are isolated from one another:
// whatever one throws is caught and ignored (nothing is logged), and the next
// provider is served.
//
// The sending switch (EnableEvents) stops named, ad, progression, error,
// timed-start and purchase calls; session start and flush, the user id and
// timed-stop calls always pass. Texts of parameter values are cleaned
// (Filter); parameter names never are. An event whose parameter array names
// one parameter twice is not sent at all, and an error is logged.
//
// The provider list and the switch are class-wide (one router per run); they
// reset with the service layer's state. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/providers/provider.h"
#include "core/facade/module_interfaces.h"
#include "core/json/json_value.h"

namespace SVAnalytics {

class AnalyticsHandler : public SVCore::IAnalyticsHandler {
public:
    using Param = SVCore::AnalyticsParam;
    using Parameters = Provider::Parameters;

    // Key-value-store key of the player's recording switch (integer 1 or 0, default 1).
    static constexpr const char* PREF_RECORDANALYTICS = "prefs_recordAnalytics";

    AnalyticsHandler() = default;
    ~AnalyticsHandler() override;
    AnalyticsHandler(const AnalyticsHandler&) = delete;
    AnalyticsHandler& operator=(const AnalyticsHandler&) = delete;

    // Flushes and replaces every provider: the outside services' adapters in
    // their order, then the user id, a session start, the sampling lists, the
    // settings-update listener and the recording switch. `userId` is none on
    // a first run (the id arrives later through SetUserId).
    void Initialize(const std::optional<std::string>& userId);
    // The same as Initialize: the providers are made anew for the new player.
    void ChangePlayerID(const std::optional<std::string>& userId);
    // Appends a provider; it lives until the next Initialize (or the reset).
    void RegisterProvider(std::unique_ptr<Provider> provider);

    void SetUserId(const std::string& userId) override;
    void StartSession();
    void FlushSession();
    void DoOnApplicationPause(bool paused) override;
    void DoOnApplicationQuit() override;

    void SendEvent(const std::string& eventName) override;
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const SVCore::Utils::JsonValue& paramVal) override;
    void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams) override;
    // `parameters` is read during the call only; none sends the name alone.
    void LogEvent(const std::string& eventName, const Parameters* parameters);
    void SendAdEvent(const std::string& eventName) { LogAdEvent(eventName); }
    void LogAdEvent(const std::string& eventName);
    void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int32_t score) override;
    void LogErrorEvent(const std::string& eventName, const std::string& description);
    void StartTimeEvent(const std::string& eventName, const Parameters* parameters);
    // The table is not passed on.
    void StopTimedEvent(const std::string& eventName, const Parameters* parameters);
    // ProductPurchased inside a guard that logs what escapes it.
    void SendProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                              const std::string& transactionID, const std::string& receipt) override;
    void ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                          const std::string& transactionID, const std::string& receipt);

    static void EnableEvents(bool enabled) { s_enabled = enabled; }
    static bool EventsEnabled() { return s_enabled; }

    // Clears every provider's lists and applies the rules of the current
    // settings document's "analyticsSampling" section in array order (a rule
    // without events or without providers is skipped; the last rule of a
    // kind wins for a provider).
    void SetSampling();
    // The settings-update listener: sampling once more, then it unsubscribes.
    void GameSettingsReceived();

    // The player's recording switch for the own event-service provider:
    // stored in the key-value store; the provider's flag and its mandatory
    // list (recording off) apply once that provider exists. `pellorProvider`
    // is used for this call only and may be none.
    void SetPellorMandatoryEvents(Provider* pellorProvider, bool recordEvents);
    // The switch for every own event-service provider in the list.
    void SetPlayerRecordPellorAnalytics(bool recordAnalitycs);

    // A text value with every '/', '-' and ' ' replaced by '_'; any other value unchanged.
    static SVCore::Utils::JsonValue Filter(const SVCore::Utils::JsonValue& param);
    static bool DoesListContainsProvider(const std::vector<std::string>& providers, const std::string& provider);

    // Read-back (the report and tests): the providers' names in list order,
    // and how many named events reached the providers since start.
    std::vector<std::string> ProviderNames() const;
    // The provider at `index` for this call only, or none.
    Provider* GetProvider(std::size_t index) const;
    int64_t NamedEventCount() const { return m_namedEventCount; }

    static void ResetStatics();

private:
    // Calls `call` on every provider in list order; what one throws is ignored.
    template <class Call>
    void ForEachProvider(Call&& call);
    void SetUserIdOnProviders(const std::optional<std::string>& userId);
    void SubscribeToSettingsUpdates();
    void UnsubscribeFromSettingsUpdates();

    bool m_listening = false;
    int64_t m_namedEventCount = 0;

    static std::vector<std::unique_ptr<Provider>> s_providersList;
    static bool s_enabled;
};

}  // namespace SVAnalytics
