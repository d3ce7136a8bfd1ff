/*
 * Stands in for the modules with plain public fields: a test sets the answers, drives the code
 * under test, then reads the recorded lists. Nothing here clears those lists, so entries pile up
 * over an object's life, and a test that wants a fresh start clears them itself.
 * RecordingAnalyticsManager and FakeAds also hold state between calls: the first moves records
 * from its open maps to `sent` when they are closed, the second parks callbacks until they are
 * run. There is no locking, so calls on one object must not overlap.
 */
#pragma once
// Test doubles of the modules the facade forwards to from higher layers. Each
// records what it is asked (in `calls`, one text per call, in order) and
// answers as the test scripts it. They are plain objects; the ads component
// of a scene is tested as a component.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/analytics/closed_schema.h"
#include "core/analytics/open_schema.h"
#include "core/facade/module_interfaces.h"

namespace TestSupport {

// The three SendEvent forms land in one list, so their order among each other is kept.
// Progressions, purchases and user ids have lists of their own, so the order between, say, an
// event and a purchase cannot be read back.
class RecordingAnalytics : public SVCore::IAnalyticsHandler {
public:
    struct Sent {
        std::string name;
        std::vector<SVCore::AnalyticsParam> params;
    };
    // Filled by position in SendProgressionEvent, so the member order must follow that call.
    // Swapping two of the int32_t members would still compile and mix up their values.
    struct Progression {
        int32_t level = 0;
        int32_t stage = 0;
        ProgressPhase phase = ProgressPhase::LEVEL_PROGRESS;
        ProgressState state = ProgressState::START;
        int32_t score = 0;
    };
    void SendEvent(const std::string& eventName) override { events.push_back({eventName, {}}); }
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const SVCore::Utils::JsonValue& paramVal) override {
        // The inner braces build a list of one name and value pair, so a test reads this form just
        // like the one that takes a whole list.
        events.push_back({eventName, {{paramName, paramVal}}});
    }
    void SendEvent(const std::string& eventName, const std::vector<SVCore::AnalyticsParam>& moreParams) override {
        events.push_back({eventName, moreParams});
    }
    void SetUserId(const std::string& playerID) override { userIds.push_back(playerID); }
    void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int32_t score) override {
        progressions.push_back({levelNumber, stageNumber, progressPhase, progressState, score});
    }
    void SendProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                              const std::string& transactionID, const std::string& receipt) override {
        // Purchase is declared further down; this works because member function bodies are
        // compiled as if the class were already complete.
        purchases.push_back({price, currencyCode, productCode, transactionID, receipt});
    }
    void DoOnApplicationPause(bool paused) override { calls.push_back(paused ? "Pause(true)" : "Pause(false)"); }
    void DoOnApplicationQuit() override { calls.push_back("Quit"); }

    // Also filled by position. Four members are strings, so a changed order would compile and put
    // the receipt, for example, under another name.
    struct Purchase {
        double price = 0.0;
        std::string currencyCode;
        std::string productCode;
        std::string transactionID;
        std::string receipt;
    };
    std::vector<Purchase> purchases;
    std::vector<Sent> events;
    std::vector<std::string> userIds;
    std::vector<Progression> progressions;
    std::vector<std::string> calls;
};

// A schema-record manager that keeps open records by class and by key as the
// real one does, and records every record it sends with its parameter table
// as taken at that moment.
class RecordingAnalyticsManager : public SVCore::IAnalyticsManager {
public:
    struct Sent {
        std::string eventName;
        SVCore::Utils::JsonTable data;
    };

    // Goes straight to `sent` and never enters the open maps. The record is dereferenced and so
    // must not be null.
    void AddInstantEvent(std::shared_ptr<SVAnalytics::ClosedSchema> record) override { Send(*record); }
    void AddOpenEvent(std::shared_ptr<SVAnalytics::OpenSchema> record) override {
        // Runs before the slot is looked at, so it is also called on a record that is then not
        // kept.
        record->SetAsNewInstance();
        const SVAnalytics::OpenSchema& kept = *record;
        // For a class with virtual functions, typeid of a reference names the object's real class,
        // so each record class has its own slot. The first record stays: a second one of the same
        // class is dropped while the first is open.
        auto& slot = open[std::type_index(typeid(kept))];
        if (!slot) slot = std::move(record);
    }
    int32_t AddOpenEventWithKey(std::shared_ptr<SVAnalytics::OpenSchema> record) override {
        record->SetAsNewInstance();
        // Keys run 0, 1, 2 and are not handed out again after a close, so an old key cannot reach
        // a newer record added here.
        const int32_t key = nextKey++;
        keyed[key] = std::move(record);
        return key;
    }
    std::shared_ptr<SVAnalytics::OpenSchema> GetOpenOrJoinEventOf(const std::type_index& recordClass,
                                                                  const RecordFactory& make) override {
        // Indexing creates an empty slot when there is none, and `make` runs only then. It must
        // return a record, since a later close dereferences the slot. Unlike AddOpenEvent, this
        // does not call SetAsNewInstance.
        auto& slot = open[recordClass];
        if (!slot) slot = make();
        return slot;
    }
    std::shared_ptr<SVAnalytics::OpenSchema> GetOpenOrJoinEventWithKeyOf(const std::type_index&, int32_t key,
                                                                         const RecordFactory& make) override {
        // The key alone selects the record; the class argument is not looked at. A record made
        // here takes the given key and leaves nextKey as it was.
        auto& slot = keyed[key];
        if (!slot) slot = make();
        return slot;
    }
    void CloseOpenEventOf(const std::type_index& recordClass) override {
        auto found = open.find(recordClass);
        // Closing a class that has no open record sends nothing, so a second close is harmless.
        if (found == open.end()) return;
        // Sent before the erase, because the map may hold the last reference to the record.
        Send(*found->second);
        open.erase(found);
    }
    void CloseOpenEventWithKeyOf(const std::type_index& recordClass, int32_t key) override {
        auto found = keyed.find(key);
        if (found == keyed.end()) return;
        const SVAnalytics::OpenSchema& kept = *found->second;
        // A key given with another class than the record's own sends nothing and leaves the record
        // open, so a later close with the right class still works.
        if (std::type_index(typeid(kept)) != recordClass) return;
        Send(*found->second);
        keyed.erase(found);
    }
    void AppSuspendHasBegun(bool suspend) override {
        calls.push_back(suspend ? "AppSuspendHasBegun(true)" : "AppSuspendHasBegun(false)");
    }
    void DoOnApplicationPause(bool paused) override { calls.push_back(paused ? "Pause(true)" : "Pause(false)"); }
    void DoOnApplicationQuit() override { calls.push_back("Quit"); }

    // The sent records named `eventName`.
    std::vector<Sent> SentNamed(const std::string& eventName) const {
        std::vector<Sent> found;
        for (const auto& s : sent)
            if (s.eventName == eventName) found.push_back(s);
        return found;
    }

    std::vector<Sent> sent;
    std::map<std::type_index, std::shared_ptr<SVAnalytics::OpenSchema>> open;
    std::map<int32_t, std::shared_ptr<SVAnalytics::OpenSchema>> keyed;
    int32_t nextKey = 0;
    std::vector<std::string> calls;

private:
    // Every way of sending ends here, so `sent` has instant and closed records in one true order.
    // The table is stored by value, so later changes to the list's entries or the record's members
    // do not replace each other.
    void Send(SVAnalytics::BaseSchema& record) { sent.push_back({record.EventName(), record.GetDataHastable()}); }
};

// An ads module whose answers a test sets. A rewarded video's outcome is
// delivered by FinishRewardAd; an interstitial's finish runs at once unless
// holdInterstitials is set.
class FakeAds : public SVCore::IAdsManager {
public:
    bool AdStarted() const override { return adStarted; }
    bool CanShowIntersitial(const std::string& location) override {
        calls.push_back("CanShowIntersitial(" + location + ")");
        return canShowInterstitial;
    }
    // canShowInterstitial is not consulted: the finish callback runs, or is held, even when that
    // answer is false.
    void TryToShowInterstitial(const std::string& location, std::function<void()> onFinish) override {
        calls.push_back("TryToShowInterstitial(" + location + ")");
        // Only one callback is held, so a second request replaces the first. No method runs it;
        // the test calls pendingInterstitial itself.
        if (holdInterstitials)
            pendingInterstitial = std::move(onFinish);
        else if (onFinish)
            onFinish();
    }
    bool CanShowUserRequestedAd(const std::string& location) override {
        calls.push_back("CanShowUserRequestedAd(" + location + ")");
        return canShowRewardAd;
    }
    void ShowUserRequestedAd(const std::string& location, std::function<void(VideoResult)> onFinish) override {
        calls.push_back("ShowUserRequestedAd(" + location + ")");
        // Never runs at once, whatever canShowRewardAd says. A second request before
        // FinishRewardAd replaces the first callback, which is then never run.
        pendingReward = std::move(onFinish);
    }
    void EnableBannerAds(bool enabled) override {
        calls.push_back(enabled ? "EnableBannerAds(true)" : "EnableBannerAds(false)");
    }
    void SetBannerSizeToRegular() override { calls.push_back("SetBannerSizeToRegular"); }
    void SetBannerSizeToRectangular() override { calls.push_back("SetBannerSizeToRectangular"); }
    void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
    void DoOnApplicationPause(bool paused) override { calls.push_back(paused ? "Pause(true)" : "Pause(false)"); }
    void SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) override {
        calls.push_back("SetGDPRManager");
        consent = std::move(gdprManager);
    }

    // Runs the pending rewarded video's callback once with `result`.
    void FinishRewardAd(VideoResult result) {
        // The callback is taken out and the member cleared before the call, so a callback that
        // asks for another video can store a new one without losing it. The explicit null is
        // needed because a moved-from std::function is left in an unspecified state. Calling again
        // with nothing pending does nothing.
        auto callback = std::move(pendingReward);
        pendingReward = nullptr;
        if (callback) callback(result);
    }

    bool adStarted = false;
    bool canShowInterstitial = false;
    bool canShowRewardAd = false;
    bool holdInterstitials = false;
    std::function<void(VideoResult)> pendingReward;
    std::function<void()> pendingInterstitial;
    SVCore::ModuleHandle<SVCore::IGDPRManager> consent;
    std::vector<std::string> calls;
};

// A back-end client as far as its identity goes: player and install ids a test sets.
class FakeServerIdentity : public SVCore::IServerModule {
public:
    // Follows from playerId, so a test makes a player exist by setting the id and removes it by
    // emptying the id; there is no separate flag to keep in step.
    bool GetHasAuthPlayer() const override { return !playerId.empty(); }
    std::string GetPlayerID() const override { return playerId; }
    std::string GetInstallID() const override { return installId; }
    bool GetIsLiveEnvironment() const override { return false; }
    std::optional<std::string> GetClientABGroupIDFromTestID(const std::string&) const override { return {}; }
    void WriteOutCache() override {}
    void DoOnApplicationPause(bool) override {}
    void DoOnApplicationQuit() override {}
    std::string playerId;
    std::string installId;
};

// Answers come from the fields alone and no call changes them. With balance 10, a transaction of
// -3 is recorded as "DoCurrencyTransaction(coins,-3,text)", and GetBalanceForCurrency still
// answers 10, for any currency.
class RecordingMarket : public SVCore::IMarketManager {
public:
    int32_t GetBalanceForCurrency(const std::string& currencyCode) override {
        calls.push_back("GetBalanceForCurrency(" + currencyCode + ")");
        return balance;
    }
    void DoCurrencyTransaction(const std::string& currencyCode, int32_t amount,
                               const std::string& description) override {
        calls.push_back("DoCurrencyTransaction(" + currencyCode + "," + std::to_string(amount) + "," + description +
                        ")");
    }
    bool HasPurchasedNoAds() override {
        calls.push_back("HasPurchasedNoAds");
        return noAds;
    }
    bool HasPurchasedProductWithClientID(const std::string& clientID) override {
        calls.push_back("HasPurchasedProductWithClientID(" + clientID + ")");
        return purchased;
    }
    bool ShowIAPS() override {
        calls.push_back("ShowIAPS");
        // Fixed to true; `shows` has no effect here.
        return true;
    }
    void TryToShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups) override {
        calls.push_back("TryToShowSpecialOfferAtLocation(" + location + "," + (allowOverOtherPopups ? "true" : "false") +
                        ")");
    }
    bool TryShowGameSubscriptionPopUp() override {
        calls.push_back("TryShowGameSubscriptionPopUp");
        return shows;
    }
    bool ShowUserRequestedSubscriptionFullScreenPopUp() override {
        calls.push_back("ShowUserRequestedSubscriptionFullScreenPopUp");
        return shows;
    }
    bool GetSubscriptionsEnabled() override {
        calls.push_back("GetSubscriptionsEnabled");
        return shows;
    }
    bool GetSubscribed() override {
        calls.push_back("GetSubscribed");
        return shows;
    }
    bool TryShowBootSubscriptionPopUp() override {
        calls.push_back("TryShowBootSubscriptionPopUp");
        return shows;
    }
    void SetAnalyticsHandler(SVCore::ModuleHandle<SVCore::IAnalyticsHandler> analyticsHandler) override {
        calls.push_back("SetAnalyticsHandler");
        analytics = std::move(analyticsHandler);
    }

    int32_t balance = 0;
    bool noAds = false;
    // Given for every client id; the id asked about is found only in `calls`.
    bool purchased = false;
    // One switch for the three subscription pop-ups and for both GetSubscriptionsEnabled and
    // GetSubscribed. To have subscriptions enabled but not subscribed, a test must change it
    // between the two calls.
    bool shows = false;
    SVCore::ModuleHandle<SVCore::IAnalyticsHandler> analytics;
    std::vector<std::string> calls;
};

// Keeps a bare count, since the request has no arguments worth recording.
class RecordingRatings : public SVCore::IRatingsManager {
public:
    void TryShowRatingsPopUp() override { ++shown; }
    int shown = 0;
};

class RecordingGDPR : public SVCore::IGDPRManager {
public:
    void CheckGPDR() override { calls.push_back("CheckGPDR"); }
    void DoOnApplicationPause(bool paused) override { calls.push_back(paused ? "Pause(true)" : "Pause(false)"); }
    std::vector<std::string> calls;
};

// Adds nothing of its own, so it can be created only while the interface has no pure virtual
// function.
class FakeCrossPromotionManager : public SVCore::ICrossPromotionManager {};

class RecordingCrossPromotionDisplay : public SVCore::ICrossPromotionDisplay {
public:
    bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) override {
        // The pointer is kept without ownership and may outlive its object, so compare it but do
        // not follow it later. A null container is recorded too.
        ambientContainers.push_back(containerTransform);
        return shows;
    }
    bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) override {
        // Only the presence of the callback is kept; it is never run, even when `shows` is true,
        // so code that waits for it will not go on.
        bootWithCallback.push_back(static_cast<bool>(onFinish));
        return shows;
    }
    bool shows = false;
    std::vector<Engine::Transform*> ambientContainers;
    // One entry per boot request: whether a finished callback came with it.
    std::vector<bool> bootWithCallback;
};

}  // namespace TestSupport
