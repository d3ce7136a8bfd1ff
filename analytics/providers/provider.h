#pragma once
// Provider: the base of the named-event router's providers. Each provider has
// a name by which the settings' sampling lists address it, the back-end player
// id, and an optional white list and black list of event names. The gated
// senders (LogAdEvent, LogEvent, LogErrorEvent, StartTimedEvent,
// StopTimedEvent) call their internal counterpart only when CanSendEvent
// allows the name: on the white list when there is one, and not on the black
// list when there is one (both apply; without lists everything passes).
// ProductPurchased and SendProgressionEvent are not tested against the lists.
// Every internal operation does nothing unless a provider overrides it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/facade/module_interfaces.h"
#include "core/json/json_value.h"

namespace SVAnalytics {

class Provider {
public:
    using ProgressPhase = SVCore::IAnalyticsHandler::ProgressPhase;
    using ProgressState = SVCore::IAnalyticsHandler::ProgressState;
    // An event's parameters; none for an event without a table.
    using Parameters = SVCore::Utils::JsonTable;
    using EventList = std::optional<std::vector<std::string>>;

    virtual ~Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    virtual void StartSession() {}
    virtual void FlushSession() {}
    virtual void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                      ProgressState progressState, int32_t score);
    virtual void SetUserId(const std::optional<std::string>& userId) { m_userId = userId; }

    const std::string& GetName() const { return m_providerName; }
    const std::optional<std::string>& GetUserId() const { return m_userId; }
    const EventList& GetWhiteList() const { return m_whiteList; }
    const EventList& GetBlackList() const { return m_blackList; }

    void ClearLists();
    void SetWhiteList(EventList list) { m_whiteList = std::move(list); }
    void SetBlackList(EventList list) { m_blackList = std::move(list); }
    // Exact, case-sensitive comparison; false without a list.
    bool IsEventOnWhiteList(const std::string& eventName) const;
    bool IsEventOnBlackList(const std::string& eventName) const;
    bool CanSendEvent(const std::string& eventName) const;

    // `parameters` is read during the call only; none sends the name alone.
    void LogAdEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, const Parameters* parameters);
    void LogErrorEvent(const std::string& eventName, const std::string& errorDescription);
    void StartTimedEvent(const std::string& eventName, const Parameters* parameters);
    void StopTimedEvent(const std::string& eventName);
    void ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                          const std::string& transactionID, const std::string& receipt);

protected:
    explicit Provider(std::string providerName) : m_providerName(std::move(providerName)) {}

    virtual void LogAdEventInternal(const std::string& eventName) { (void)eventName; }
    virtual void LogEventInternal(const std::string& eventName, const Parameters* parameters);
    virtual void LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription);
    virtual void StartTimedEventInternal(const std::string& eventName, const Parameters* parameters);
    virtual void StopTimedEventInternal(const std::string& eventName) { (void)eventName; }
    virtual void ProductPurchasedInternal(double price, const std::string& currencyCode,
                                          const std::string& productCode, const std::string& transactionID,
                                          const std::string& receipt);

private:
    static bool IsOn(const EventList& list, const std::string& eventName);

    std::string m_providerName;
    std::optional<std::string> m_userId;
    EventList m_whiteList;
    EventList m_blackList;
};

}  // namespace SVAnalytics
