/*
 * Gates named events by the provider's two lists and passes what is allowed to virtual hooks. The
 * public senders are not virtual: each asks CanSendEvent first and then calls its Internal
 * counterpart, so a derived class overrides the hook and cannot skip the test by accident.
 * Purchases go straight to their hook. The lists are the state all this turns on, and a change to
 * them takes effect with the next event.
 */
#include "analytics/providers/provider.h"

#include <algorithm>

namespace SVAnalytics {

// The empty body lets a provider without progression support stay in the router's loop; a derived
// class that overrides this gets the call untested by the lists.
void Provider::SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                    ProgressState progressState, int32_t score) {
    (void)levelNumber, (void)stageNumber, (void)progressPhase, (void)progressState, (void)score;
}

// Resetting removes the lists altogether, which lets everything pass. That differs from an empty
// list: an empty white list would block every name.
void Provider::ClearLists() {
    m_whiteList.reset();
    m_blackList.reset();
}

// A linear search, run for each gated event, which suits short lists. A missing list answers
// false, so callers that must tell "no list" from "not on it" test the optional themselves.
bool Provider::IsOn(const EventList& list, const std::string& eventName) {
    return list && std::find(list->begin(), list->end(), eventName) != list->end();
}

bool Provider::IsEventOnWhiteList(const std::string& eventName) const { return IsOn(m_whiteList, eventName); }

bool Provider::IsEventOnBlackList(const std::string& eventName) const { return IsOn(m_blackList, eventName); }

// A missing list must not block, hence the two presence tests. With white list {"level_up",
// "shop"} and black list {"shop"}, "level_up" passes, "shop" is stopped by the black list and
// "quit" by the white one.
bool Provider::CanSendEvent(const std::string& eventName) const {
    return (!m_whiteList || IsEventOnWhiteList(eventName)) && (!m_blackList || !IsEventOnBlackList(eventName));
}

void Provider::LogAdEvent(const std::string& eventName) {
    if (CanSendEvent(eventName)) LogAdEventInternal(eventName);
}

void Provider::LogEvent(const std::string& eventName, const Parameters* parameters) {
    if (CanSendEvent(eventName)) LogEventInternal(eventName, parameters);
}

void Provider::LogErrorEvent(const std::string& eventName, const std::string& errorDescription) {
    if (CanSendEvent(eventName)) LogErrorEventInternal(eventName, errorDescription);
}

void Provider::StartTimedEvent(const std::string& eventName, const Parameters* parameters) {
    if (CanSendEvent(eventName)) StartTimedEventInternal(eventName, parameters);
}

void Provider::StopTimedEvent(const std::string& eventName) {
    if (CanSendEvent(eventName)) StopTimedEventInternal(eventName);
}

void Provider::ProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                                const std::string& transactionID, const std::string& receipt) {
    ProductPurchasedInternal(price, currencyCode, productCode, transactionID, receipt);
}

void Provider::LogEventInternal(const std::string& eventName, const Parameters* parameters) {
    (void)eventName, (void)parameters;
}

void Provider::LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription) {
    (void)eventName, (void)errorDescription;
}

void Provider::StartTimedEventInternal(const std::string& eventName, const Parameters* parameters) {
    (void)eventName, (void)parameters;
}

void Provider::ProductPurchasedInternal(double price, const std::string& currencyCode, const std::string& productCode,
                                        const std::string& transactionID, const std::string& receipt) {
    (void)price, (void)currencyCode, (void)productCode, (void)transactionID, (void)receipt;
}

}  // namespace SVAnalytics
