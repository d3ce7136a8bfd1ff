#pragma once
// AnalyticsManager: the schema-record manager. Closed records go at once to
// every registered provider; open records are kept, one per record class or
// one per integer key, until they are closed or a session flush (every pause
// and the quit) sends and forgets all of them. Keys are handed out as 0, 1,
// 2, ... for the whole run; a flush does not reset the count.
//
// The manager owns its providers. Every call to a provider is guarded: what
// one provider throws is caught and ignored, and the next one is served.
// Without providers records are made and dropped. Main thread only.
//
//     manager.RegisterProvider(std::make_unique<StreamProvider>());
//     int32_t key = manager.AddOpenEventWithKey(std::make_shared<PlayerPopupSchema>("Shop"));
//     manager.GetOpenOrJoinEventWithKey<PlayerPopupSchema>(key)->SetCloseType("Purchase");
//     manager.CloseOpenEventWithKey<PlayerPopupSchema>(key);   // sent

#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "analytics/records/base_provider.h"
#include "core/analytics/base_schema.h"
#include "core/analytics/closed_schema.h"
#include "core/analytics/open_schema.h"
#include "core/facade/module_interfaces.h"

namespace SVAnalytics {

class AnalyticsManager : public SVCore::IAnalyticsManager {
public:
    // Registers the schema providers the settings ask for.
    void Initialize();
    void RegisterProvider(std::unique_ptr<BaseProvider> provider);

    void AddInstantEvent(std::shared_ptr<ClosedSchema> record) override;
    // Hands the record to every provider.
    void LogEvent(BaseSchema& schema);

    // A new join id for the record's class; the record is kept under its
    // class unless one of the class is open already: then it is dropped and
    // the open one goes on, carrying the new join id.
    void AddOpenEvent(std::shared_ptr<OpenSchema> record) override;
    // A new join id for the record's class; the record is kept under the
    // next key, which is answered. When that key is taken already (a
    // get-or-join under a key not handed out yet) the record is dropped, -1
    // is answered and the count moves past the taken key, so that the next
    // call is given a free one.
    int32_t AddOpenEventWithKey(std::shared_ptr<OpenSchema> record) override;

    // The open record kept under the class (or key), or none.
    std::shared_ptr<OpenSchema> GetOpenEventOf(const std::type_index& recordClass) const;
    std::shared_ptr<OpenSchema> GetOpenEventWithKeyOf(int32_t key) const;
    template <class T>
    std::shared_ptr<T> GetOpenEvent() const {
        return std::dynamic_pointer_cast<T>(GetOpenEventOf(typeid(T)));
    }
    // None also when the record under the key is not a T.
    template <class T>
    std::shared_ptr<T> GetOpenEventWithKey(int32_t key) const {
        return std::dynamic_pointer_cast<T>(GetOpenEventWithKeyOf(key));
    }

    // The kept record; when there is none, the one `make` answers is kept
    // (without a new join id: it joins the chain of its class).
    std::shared_ptr<OpenSchema> GetOpenOrJoinEventOf(const std::type_index& recordClass,
                                                     const RecordFactory& make) override;
    // Under a key that holds a record of another class, that record is
    // answered (the typed form then answers none) and nothing is made.
    std::shared_ptr<OpenSchema> GetOpenOrJoinEventWithKeyOf(const std::type_index& recordClass, int32_t key,
                                                            const RecordFactory& make) override;
    // Sends and forgets the record of that class (under the key, when it is of that class).
    void CloseOpenEventOf(const std::type_index& recordClass) override;
    void CloseOpenEventWithKeyOf(const std::type_index& recordClass, int32_t key) override;
    // Sends and forgets every open record: those kept by class, then those kept by key.
    void CloseAnyOpenEvents();
    // CloseAnyOpenEvents, then every provider's FlushSession.
    void FlushSession();

    void AppSuspendHasBegun(bool suspend) override;
    // A pause sends "app_session" ENDED and flushes; a resume sends "app_session" STARTED.
    void DoOnApplicationPause(bool paused) override;
    void DoOnApplicationQuit() override;
    void SessionStartEvent();
    void SessionEndEvent();

    // The next key AddOpenEventWithKey will try.
    int32_t NextKey() const { return m_openSchemaKeyIndex; }
    std::size_t ProviderCount() const { return m_providersList.size(); }
    // How many records were handed on (to every provider, or to none when
    // there is none) since the manager was made.
    int64_t RecordCount() const { return m_recordCount; }

private:
    // Runs `call` on every provider, ignoring what one of them throws.
    template <class Call>
    void ForEachProvider(const Call& call);

    std::vector<std::unique_ptr<BaseProvider>> m_providersList;
    std::map<std::type_index, std::shared_ptr<OpenSchema>> m_openSchemas;
    std::map<int32_t, std::shared_ptr<OpenSchema>> m_openKeySchemas;
    int32_t m_openSchemaKeyIndex = 0;
    int64_t m_recordCount = 0;
};

}  // namespace SVAnalytics
