/*
 * Forwards analytics calls from the facade along two separate routes. Named events, the user id
 * and product purchases go to the analytics handler, while schema records go to the analytics
 * manager. Both targets are looked up on each call and may be absent, in which case the call does
 * nothing and the event is dropped, not queued for later.
 */
#include <utility>

#include "core/analytics/closed_schema.h"
#include "core/analytics/open_schema.h"
#include "core/facade/kestrun.h"

namespace SVCore {

void Kestrun::AnalyticsAccess::SendEvent(const std::string& eventName) {
    if (auto* handler = m_analyticsHandler.Get()) handler->SendEvent(eventName);
}

void Kestrun::AnalyticsAccess::SendEvent(const std::string& eventName, const std::string& paramName,
                                         const Utils::JsonValue& paramVal) {
    if (auto* handler = m_analyticsHandler.Get()) handler->SendEvent(eventName, paramName, paramVal);
}

void Kestrun::AnalyticsAccess::SendEvent(const std::string& eventName, const std::vector<AnalyticsParam>& moreParams) {
    if (auto* handler = m_analyticsHandler.Get()) handler->SendEvent(eventName, moreParams);
}

void Kestrun::AnalyticsAccess::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber,
                                                    ProgressPhase progressPhase, ProgressState progressState,
                                                    int32_t score) {
    if (auto* handler = m_analyticsHandler.Get())
        handler->SendProgressionEvent(levelNumber, stageNumber, progressPhase, progressState, score);
}

void Kestrun::AnalyticsAccess::SetPlayerID(const std::string& playerID) {
    // Sets the id on the handler alone; schema records read their player id from the server access
    // instead.
    if (auto* handler = m_analyticsHandler.Get()) handler->SetUserId(playerID);
}

void Kestrun::AnalyticsAccess::SendProductPurchasedEvent(double price, const std::string& currencyCode,
                                                         const std::string& productCode,
                                                         const std::string& transactionID,
                                                         const std::string& receipt) {
    // Reaches the handler only; an "iap_complete" record has to be added separately through
    // AddEvent.
    if (auto* handler = m_analyticsHandler.Get())
        handler->SendProductPurchased(price, currencyCode, productCode, transactionID, receipt);
}

void Kestrun::AnalyticsAccess::AddEvent(std::shared_ptr<SVAnalytics::ClosedSchema> record) {
    auto* manager = m_analyticsManager.Get();
    // The overload is chosen by the record's static type, closed or open. The pointer is moved on,
    // so a caller that wants to keep filling an open record must hold its own copy.
    if (manager && record) manager->AddInstantEvent(std::move(record));
}

void Kestrun::AnalyticsAccess::AddEvent(std::shared_ptr<SVAnalytics::OpenSchema> record) {
    auto* manager = m_analyticsManager.Get();
    if (manager && record) manager->AddOpenEvent(std::move(record));
}

int32_t Kestrun::AnalyticsAccess::AddEventWithKey(std::shared_ptr<SVAnalytics::OpenSchema> record) {
    auto* manager = m_analyticsManager.Get();
    // Returns the manager's key unchanged, or -1 when the manager or the record is null and
    // nothing was opened.
    return (manager && record) ? manager->AddOpenEventWithKey(std::move(record)) : -1;
}

}  // namespace SVCore
