/*
 * Fans the game's events out to a list of providers shared by all handlers. Initialize flushes and
 * replaces that list, hands over the user id, starts the sessions, applies the sampling lists and
 * waits for one settings update to apply them again. The senders build a parameter table where
 * needed and go through ForEachProvider, which keeps one provider's exception from the others;
 * each provider then tests the name against its own lists. The switch s_enabled stops new events
 * before that loop, while session calls ignore it.
 */
#include "analytics/router/analytics_handler.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "analytics/providers/attribution_provider.h"
#include "analytics/providers/attribution_settings.h"
#include "analytics/providers/game_stats_provider.h"
#include "analytics/providers/social_provider.h"
#include "core/text/composite_format.h"
#include "engine/log.h"
#include "platform/reset_hooks.h"
#include "platform/storage/key_value_store.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/manager/game_settings_events.h"
#include "settings/sections/analytics/analytics_sampling_settings.h"
#include "settings/sections/analytics/analytics_sampling_settings_list.h"

namespace SVAnalytics {

namespace {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVGameSettings::GameSettings::AnalyticsSamplingSettings;
using SVGameSettings::GameSettings::GameSettingsEvents;

// The current settings document's sampling section, or none.
std::shared_ptr<AnalyticsSamplingSettings> SamplingSection() {
    // Answers a shared pointer, so the section stays alive for the caller even if the settings
    // document is replaced meanwhile. No document and a document without the section look the
    // same: null.
    const auto settings = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
    return settings ? settings->analitycsSamplingSettings : nullptr;
}

// The value as an error text shows it.
std::string ValueText(const JsonValue& value) {
    // Text is handled first because the switch has no case for it. Lists and tables are shown as a
    // mere marker, so an error line does not carry their contents.
    if (const auto* text = value.GetString()) return std::string(*text);
    switch (value.GetKind()) {
        case JsonValue::Kind::None: return "null";
        case JsonValue::Kind::Bool: return value.AsBool() ? "True" : "False";
        case JsonValue::Kind::Int: return std::to_string(value.AsInt());
        case JsonValue::Kind::Long: return std::to_string(value.AsLong());
        case JsonValue::Kind::Float: return std::to_string(value.AsFloat());
        case JsonValue::Kind::Double: return std::to_string(value.AsDouble());
        case JsonValue::Kind::List: return "(list)";
        case JsonValue::Kind::Table: return "(table)";
        default: return "(value)";
    }
}

}  // namespace

// The list is static: it outlives any one handler, and Initialize on one handler replaces the
// providers for all of them.
std::vector<std::unique_ptr<Provider>> AnalyticsHandler::s_providersList;
bool AnalyticsHandler::s_enabled = true;

// The subscription holds a pointer to this handler, so it must be gone before the object is. The
// providers are left in place.
AnalyticsHandler::~AnalyticsHandler() { UnsubscribeFromSettingsUpdates(); }

// Brings the statics back to their starting values. The providers are destroyed without a flush.
void AnalyticsHandler::ResetStatics() {
    s_providersList.clear();
    s_enabled = true;
}

template <class Call>
void AnalyticsHandler::ForEachProvider(Call&& call) {
    // By index: a provider's call may append to the list.
    for (std::size_t i = 0; i < s_providersList.size(); ++i) {
        try {
            // The providers live on the heap, so this reference stays good even if the call
            // appends to the list and the vector moves its pointers. The size is read anew on each
            // turn, so an appended provider is served in the same round.
            call(*s_providersList[i]);
        } catch (...) {
            // One provider's failure is its own; the next one is served.
        }
    }
}

// ---- set-up ----

void AnalyticsHandler::Initialize(const std::optional<std::string>& userId) {
    // The old providers are flushed before they are destroyed and before a new id is set, so what
    // they hold goes out under the previous player. On a first run the list is empty and this does
    // nothing.
    FlushSession();
    s_providersList.clear();
    // Each construction starts its outside service; the attribution key is
    // the deployment's (a missing or malformed one starts no service).
    RegisterProvider(std::make_unique<AttributionProvider>(AttributionSettings::LoadApiKey()));
    // The order of registration is the order in which providers are called for each event.
    RegisterProvider(std::make_unique<GameStatsProvider>());
    RegisterProvider(std::make_unique<SocialProvider>());

    // The id comes before StartSession so that a session never starts without it. Sampling needs
    // the providers in the list, since it works by setting lists on them.
    SetUserIdOnProviders(userId);
    StartSession();
    SetSampling();
    // Sampling was just set from the settings at hand; the subscription applies it once more when
    // newer settings arrive.
    SubscribeToSettingsUpdates();

    // Anything but 0 counts as on, and the call below writes the switch back as 1 or 0: a stored 5
    // becomes 1.
    const int32_t record = Platform::KeyValueStore::Default().GetInt(PREF_RECORDANALYTICS, 1);
    SetPellorMandatoryEvents(nullptr, record != 0);
}

// A new player means a full restart: the providers are rebuilt, not just given another id, so
// their lists and any state of their own start afresh.
void AnalyticsHandler::ChangePlayerID(const std::optional<std::string>& userId) { Initialize(userId); }

void AnalyticsHandler::RegisterProvider(std::unique_ptr<Provider> provider) {
    // A null pointer is ignored here because ForEachProvider dereferences each entry without a
    // test.
    if (provider) s_providersList.push_back(std::move(provider));
}

void AnalyticsHandler::SubscribeToSettingsUpdates() {
    // One listener at most, however often Initialize runs before an update.
    UnsubscribeFromSettingsUpdates();
    GameSettingsEvents::GameSettingsUpdated().Subscribe(this, &AnalyticsHandler::GameSettingsReceived);
    m_listening = true;
}

void AnalyticsHandler::UnsubscribeFromSettingsUpdates() {
    // The flag makes a second call harmless, which the destructor and SubscribeToSettingsUpdates
    // rely on.
    if (!m_listening) return;
    GameSettingsEvents::GameSettingsUpdated().Unsubscribe(this, &AnalyticsHandler::GameSettingsReceived);
    m_listening = false;
}

// Serves one update and then stops listening. Later updates leave the sampling as it is until
// Initialize subscribes again.
void AnalyticsHandler::GameSettingsReceived() {
    SetSampling();
    UnsubscribeFromSettingsUpdates();
}

// ---- sessions and the user ----

void AnalyticsHandler::SetUserIdOnProviders(const std::optional<std::string>& userId) {
    ForEachProvider([&](Provider& p) { p.SetUserId(userId); });
}

void AnalyticsHandler::SetUserId(const std::string& userId) { SetUserIdOnProviders(userId); }

void AnalyticsHandler::StartSession() {
    ForEachProvider([](Provider& p) { p.StartSession(); });
}

void AnalyticsHandler::FlushSession() {
    ForEachProvider([](Provider& p) { p.FlushSession(); });
}

// A resume does nothing here; the session is started by Initialize alone.
void AnalyticsHandler::DoOnApplicationPause(bool paused) {
    if (paused) FlushSession();
}

void AnalyticsHandler::DoOnApplicationQuit() { FlushSession(); }

// ---- named events ----

JsonValue AnalyticsHandler::Filter(const JsonValue& param) {
    // Only text is rewritten; other kinds come back unchanged. "World-1/Boss Room" becomes
    // "World_1_Boss_Room". Parameter names and event names do not pass through here.
    const SVCore::Utils::JsonString* text = param.GetString();
    if (!text) return param;
    std::string cleaned(*text);
    std::replace(cleaned.begin(), cleaned.end(), '/', '_');
    std::replace(cleaned.begin(), cleaned.end(), '-', '_');
    std::replace(cleaned.begin(), cleaned.end(), ' ', '_');
    return JsonValue(cleaned);
}

// The null pointer means "no table", which providers can tell from a table that is empty.
void AnalyticsHandler::SendEvent(const std::string& eventName) { LogEvent(eventName, nullptr); }

void AnalyticsHandler::SendEvent(const std::string& eventName, const std::string& paramName,
                                 const JsonValue& paramVal) {
    try {
        // The table is a local passed by pointer, so providers must copy what they want to keep
        // after the call.
        JsonTable table;
        table.Set(paramName, Filter(paramVal));
        LogEvent(eventName, &table);
    } catch (const std::exception& e) {
        // Provider failures do not arrive here, since ForEachProvider swallows them; this reports
        // trouble in building the table. The value is shown as it was given, before Filter.
        Engine::Log::Error(SVCore::Utils::CompositeFormat::Format(
                               "Analytic event {0} with param {1} and value {2} contained errors.",
                               {eventName, paramName, ValueText(paramVal)}) +
                           e.what());
    }
}

void AnalyticsHandler::SendEvent(const std::string& eventName, const std::vector<Param>& moreParams) {
    try {
        // A strict add: a name given twice is an error, not an overwrite.
        JsonTable table;
        table.Reserve(moreParams.size());
        for (const Param& param : moreParams) {
            // A repeated name throws before LogEvent is reached, so the whole event is lost, not
            // just the second value. The message starts with a space because the catch appends it
            // directly to its own sentence.
            if (table.Contains(param.name))
                throw std::invalid_argument(" The parameter \"" + param.name + "\" is given more than once.");
            table.Set(param.name, Filter(param.value));
        }
        // An empty parameter list still sends a table, an empty one, unlike the overload that
        // takes a name alone.
        LogEvent(eventName, &table);
    } catch (const std::exception& e) {
        Engine::Log::Error(
            SVCore::Utils::CompositeFormat::Format("Analytic event {0} with Param array contained errors.", {eventName}) +
            e.what());
    }
}

void AnalyticsHandler::LogEvent(const std::string& eventName, const Parameters* parameters) {
    if (!s_enabled) return;
    // Counts named events accepted by the switch, once each however many providers there are, and
    // even if their lists then block the name. Ad, error, timed and progression events are not
    // counted.
    ++m_namedEventCount;
    ForEachProvider([&](Provider& p) { p.LogEvent(eventName, parameters); });
}

void AnalyticsHandler::LogAdEvent(const std::string& eventName) {
    if (!s_enabled) return;
    ForEachProvider([&](Provider& p) { p.LogAdEvent(eventName); });
}

void AnalyticsHandler::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                            ProgressState progressState, int32_t score) {
    if (!s_enabled) return;
    ForEachProvider([&](Provider& p) {
        p.SendProgressionEvent(levelNumber, stageNumber, progressPhase, progressState, score);
    });
}

void AnalyticsHandler::LogErrorEvent(const std::string& eventName, const std::string& description) {
    if (!s_enabled) return;
    ForEachProvider([&](Provider& p) { p.LogErrorEvent(eventName, description); });
}

void AnalyticsHandler::StartTimeEvent(const std::string& eventName, const Parameters* parameters) {
    if (!s_enabled) return;
    ForEachProvider([&](Provider& p) { p.StartTimedEvent(eventName, parameters); });
}

// There is no test of s_enabled, so a timed event begun before the switch went off can still be
// ended. The parameters are dropped because the providers' stop call takes the name alone.
void AnalyticsHandler::StopTimedEvent(const std::string& eventName, const Parameters* parameters) {
    (void)parameters;
    ForEachProvider([&](Provider& p) { p.StopTimedEvent(eventName); });
}

void AnalyticsHandler::SendProductPurchased(double price, const std::string& currencyCode,
                                            const std::string& productCode, const std::string& transactionID,
                                            const std::string& receipt) {
    // ProductPurchased already contains what providers throw, so a failed provider is neither
    // logged here nor reported to the caller.
    try {
        ProductPurchased(price, currencyCode, productCode, transactionID, receipt);
    } catch (const std::exception& e) {
        Engine::Log::Error(SVCore::Utils::CompositeFormat::Format("SendProductPurchased for product {0} contained errors.",
                                                                  {productCode}) +
                           e.what());
    }
}

void AnalyticsHandler::ProductPurchased(double price, const std::string& currencyCode,
                                        const std::string& productCode, const std::string& transactionID,
                                        const std::string& receipt) {
    if (!s_enabled) return;
    ForEachProvider([&](Provider& p) { p.ProductPurchased(price, currencyCode, productCode, transactionID, receipt); });
}

// ---- sampling and the recording switch ----

bool AnalyticsHandler::DoesListContainsProvider(const std::vector<std::string>& providers,
                                                const std::string& provider) {
    return std::find(providers.begin(), providers.end(), provider) != providers.end();
}

// Rules are applied in order, and a later rule of the same kind replaces the earlier list instead
// of adding to it. Two white rules for "Facebook", {"a"} and then {"b"}, leave only "b" allowed. A
// white and a black rule for one provider are both kept.
void AnalyticsHandler::SetSampling() {
    // Cleared before the section is looked at, so missing or empty sampling settings leave the
    // providers unrestricted and do not keep old lists.
    ForEachProvider([](Provider& p) { p.ClearLists(); });
    const auto section = SamplingSection();
    if (!section || !section->samplingLists || section->samplingLists->empty()) return;
    for (const auto& rule : *section->samplingLists) {
        // Incomplete rules are skipped whole. This matters for a white rule without events: set as
        // an empty list, it would block every gated event of its providers.
        if (!rule || !rule->events || rule->events->empty() || !rule->providers || rule->providers->empty())
            continue;
        ForEachProvider([&](Provider& p) {
            // The match is exact and case-sensitive: a rule for "facebook" does not reach the
            // provider named "Facebook".
            if (!DoesListContainsProvider(*rule->providers, p.GetName())) return;
            if (rule->isWhiteList)
                p.SetWhiteList(*rule->events);
            else
                p.SetBlackList(*rule->events);
        });
    }
}

void AnalyticsHandler::SetPellorMandatoryEvents(Provider* pellorProvider, bool recordEvents) {
    // The own event-service provider takes its recording flag here, and with
    // recording off the section's mandatory list; it is not built yet, so
    // only the switch is kept.
    (void)pellorProvider;
    Platform::KeyValueStore::Default().SetInt(PREF_RECORDANALYTICS, recordEvents ? 1 : 0);
}

void AnalyticsHandler::SetPlayerRecordPellorAnalytics(bool recordAnalitycs) {
    // Every own event-service provider in the list gets the switch; there is
    // none yet.
    (void)recordAnalitycs;
}

// ---- read-back ----

std::vector<std::string> AnalyticsHandler::ProviderNames() const {
    std::vector<std::string> names;
    for (const auto& p : s_providersList) names.push_back(p->GetName());
    return names;
}

// The list keeps ownership. The pointer is good until Initialize or ResetStatics clears the list;
// an index past the end answers null.
Provider* AnalyticsHandler::GetProvider(std::size_t index) const {
    return index < s_providersList.size() ? s_providersList[index].get() : nullptr;
}

}  // namespace SVAnalytics

namespace {
// The initialiser runs at program start for its side effect, registering ResetStatics with the
// services' reset; the constant itself is not read. The statics above are defined earlier in the
// same file, so they are set up before it.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVAnalytics::AnalyticsHandler::ResetStatics);
}  // namespace
