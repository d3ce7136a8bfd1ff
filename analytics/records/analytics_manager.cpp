/*
 * Sends schema records to the registered providers, either at once or after a spell in one of two
 * tables of open records, by class and by key. Adding, joining and closing work on those tables;
 * closing takes the record out and passes it to LogEvent, which counts it and runs through the
 * providers. A pause logs the session's end, sends all open records and then flushes the
 * providers, in that order. A resume logs a new session start.
 */
#include "analytics/records/analytics_manager.h"

#include <utility>

#include "core/analytics/session_schema.h"

namespace SVAnalytics {

namespace {

// typeid on a reference gives the object's actual class, so a record passed as its base is still
// filed under its own class.
std::type_index ClassOf(const OpenSchema& record) { return std::type_index(typeid(record)); }

}  // namespace

void AnalyticsManager::Initialize() {
    // The cloud-stream provider, registered when "firehoseSettings" is enabled, comes with the event service.
}

void AnalyticsManager::RegisterProvider(std::unique_ptr<BaseProvider> provider) {
    if (provider) m_providersList.push_back(std::move(provider));
}

// The loop holds iterators into the provider vector, so a provider's call must not register
// another provider: growth of the vector would invalidate them.
template <class Call>
void AnalyticsManager::ForEachProvider(const Call& call) {
    for (const auto& provider : m_providersList) {
        try {
            call(*provider);
        } catch (...) {
            // One provider's failure is its own; the others are still served.
        }
    }
}

void AnalyticsManager::AddInstantEvent(std::shared_ptr<ClosedSchema> record) {
    if (record) LogEvent(*record);
}

void AnalyticsManager::LogEvent(BaseSchema& schema) {
    ++m_recordCount;
    ForEachProvider([&schema](BaseProvider& provider) { provider.LogEvent(schema); });
}

void AnalyticsManager::AddOpenEvent(std::shared_ptr<OpenSchema> record) {
    if (!record) return;
    // This runs before the table is consulted, so the new join id is made even when the record is
    // then dropped.
    record->SetAsNewInstance();
    // try_emplace leaves an existing entry alone and does not move from the argument in that case;
    // the refused record is released with the parameter.
    m_openSchemas.try_emplace(ClassOf(*record), std::move(record));
}

int32_t AnalyticsManager::AddOpenEventWithKey(std::shared_ptr<OpenSchema> record) {
    if (!record) return -1;
    record->SetAsNewInstance();
    // The count advances whether or not the key is free. With the count at 3 and key 3 already
    // taken by a join, this call answers -1 and the next one tries 4.
    const int32_t key = m_openSchemaKeyIndex++;
    const bool kept = m_openKeySchemas.try_emplace(key, std::move(record)).second;
    return kept ? key : -1;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenEventOf(const std::type_index& recordClass) const {
    auto found = m_openSchemas.find(recordClass);
    return found == m_openSchemas.end() ? nullptr : found->second;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenEventWithKeyOf(int32_t key) const {
    auto found = m_openKeySchemas.find(key);
    return found == m_openKeySchemas.end() ? nullptr : found->second;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenOrJoinEventOf(const std::type_index& recordClass,
                                                                  const RecordFactory& make) {
    // The subscript creates an empty entry for an unknown class, which the factory then fills. If
    // it stays empty it is erased again, because the closing methods dereference whatever entry
    // they find.
    std::shared_ptr<OpenSchema>& slot = m_openSchemas[recordClass];
    if (!slot && make) slot = make();
    if (!slot) m_openSchemas.erase(recordClass);
    return GetOpenEventOf(recordClass);
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenOrJoinEventWithKeyOf(const std::type_index&, int32_t key,
                                                                         const RecordFactory& make) {
    // Works as the lookup by class does, but the class argument is ignored: whatever is under the
    // key is answered. The key count is not touched, so a key joined here can be met later by
    // AddOpenEventWithKey.
    std::shared_ptr<OpenSchema>& slot = m_openKeySchemas[key];
    if (!slot && make) slot = make();
    if (!slot) m_openKeySchemas.erase(key);
    return GetOpenEventWithKeyOf(key);
}

void AnalyticsManager::CloseOpenEventOf(const std::type_index& recordClass) {
    auto found = m_openSchemas.find(recordClass);
    if (found == m_openSchemas.end()) return;
    // The record leaves the table before it is sent. A provider that opens a record of the same
    // class during the send then finds the place free, and no iterator is used after outside code
    // has run.
    std::shared_ptr<OpenSchema> record = std::move(found->second);
    m_openSchemas.erase(found);
    LogEvent(*record);
}

void AnalyticsManager::CloseOpenEventWithKeyOf(const std::type_index& recordClass, int32_t key) {
    auto found = m_openKeySchemas.find(key);
    // The class must match exactly; a key holding another class, even a derived one, is left open
    // and nothing is sent.
    if (found == m_openKeySchemas.end() || ClassOf(*found->second) != recordClass) return;
    std::shared_ptr<OpenSchema> record = std::move(found->second);
    m_openKeySchemas.erase(found);
    LogEvent(*record);
}

void AnalyticsManager::CloseAnyOpenEvents() {
    // The tables are emptied before sending, so that a record opened while
    // the others are sent stays open instead of being forgotten unsent.
    auto byClass = std::exchange(m_openSchemas, {});
    for (auto& [recordClass, record] : byClass) LogEvent(*record);
    // Taken only after the class records have gone, so a keyed record opened during the first loop
    // is sent in this same pass.
    auto byKey = std::exchange(m_openKeySchemas, {});
    for (auto& [key, record] : byKey) LogEvent(*record);
}

void AnalyticsManager::FlushSession() {
    CloseAnyOpenEvents();
    ForEachProvider([](BaseProvider& provider) { provider.FlushSession(); });
}

void AnalyticsManager::AppSuspendHasBegun(bool suspend) {
    ForEachProvider([suspend](BaseProvider& provider) { provider.AppSuspendHasBegun(suspend); });
}

void AnalyticsManager::DoOnApplicationPause(bool paused) {
    if (paused) {
        // The end record has to come before the flush, so that providers already hold it when they
        // are told to send what they have. Records still open go out after it.
        SessionEndEvent();
        FlushSession();
    } else {
        SessionStartEvent();
    }
}

void AnalyticsManager::DoOnApplicationQuit() { FlushSession(); }

void AnalyticsManager::SessionStartEvent() {
    // The record lives on the stack for this call alone, so a provider may keep its table but no
    // reference to it.
    SessionSchema record(SessionSchema::State::STARTED);
    LogEvent(record);
}

void AnalyticsManager::SessionEndEvent() {
    SessionSchema record(SessionSchema::State::ENDED);
    LogEvent(record);
}

}  // namespace SVAnalytics
