/*
 * Decides from stored times and settings whether an interstitial may show. The constructor
 * subscribes to the ad shown events, whose handlers stamp the current time; the checks subtract
 * those stamps from now and compare the result with the settings' cooldowns.
 * CanShowInterstitialAtLocation first asks CanShowAnyInterstitial, then applies the location's own
 * rule. Missing settings refuse the ad.
 */
#include "ads/manager/ads_check_can_show.h"

#include "core/events/ad_events.h"
#include "core/facade/kestrun.h"
#include "core/stats/use_stats_manager.h"
#include "engine/time.h"
#include "platform/clock.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/ads/ad_settings.h"
#include "settings/sections/ads/interstitial_location.h"
#include "settings/sections/analytics/gdpr.h"

namespace SVAds {

namespace {

using SVGameSettings::GameSettings::GameSettingsAccess;

// Without a core or use stats the count is 0, so CanShowAnyInterstitial treats the run as a first
// boot and applies the longer delay too.
int32_t NumberOfBoots() {
    auto* core = SVCore::Kestrun::Core();
    auto* stats = core ? core->GetUseStats() : nullptr;
    return stats ? stats->GetNumberOfBoots() : 0;
}

}  // namespace

AdsCheckCanShow::AdsCheckCanShow() {
    AdEvents::RewardAdShown.Subscribe(this, &AdsCheckCanShow::UpdateLastRewardAdTime);
    AdEvents::InterstitialAdShown.Subscribe(this, &AdsCheckCanShow::UpdateLastInterstialAdTime);
    // A cross-promotion goes to the interstitial handler, so it starts the same global and
    // per-location pauses.
    AdEvents::CrossPromotionAdShown.Subscribe(this, &AdsCheckCanShow::UpdateLastInterstialAdTime);
}

// The events hold this pointer, so each subscription made in the constructor has to end here.
AdsCheckCanShow::~AdsCheckCanShow() {
    AdEvents::RewardAdShown.Unsubscribe(this, &AdsCheckCanShow::UpdateLastRewardAdTime);
    AdEvents::InterstitialAdShown.Unsubscribe(this, &AdsCheckCanShow::UpdateLastInterstialAdTime);
    AdEvents::CrossPromotionAdShown.Unsubscribe(this, &AdsCheckCanShow::UpdateLastInterstialAdTime);
}

void AdsCheckCanShow::ResetTimes() {
    m_timeSinceLastRewardAd = 0;
    m_timeSinceLastInterstitial = 0;
    m_timeSinceLastInterstitialAtLocation.clear();
}

bool AdsCheckCanShow::CanShowAnyInterstitial() const {
    const auto settings = GameSettingsAccess::GetGameSettings();
    if (!settings) return false;
    const auto ads = settings->GetAdSettings();
    if (!ads) return false;
    const int64_t now = Platform::Clock::NowMillis();
    const float sinceStartSeconds = static_cast<float>(Engine::Time::RealtimeSinceStartup());
    const auto sinceStart = static_cast<int64_t>(sinceStartSeconds * 1000.0f);
    const int32_t boots = NumberOfBoots();
    // From the second boot only the first delay counts. With delays of 30000 and 60000, 40000 ms
    // after start passes on boot 2 but not on boot 1.
    const bool startGate = sinceStart > ads->interstitialStartDelay &&
                           (boots >= 2 || sinceStart > ads->firstTimeInterstitialStartDelay);
    const bool rewardGate = now - m_timeSinceLastRewardAd > ads->rewardAdInterstitialCooldown;
    // All the gates compare with a strict greater-than, so an elapsed time equal to the cooldown
    // still refuses.
    const bool globalGate = now - m_timeSinceLastInterstitial > GetInterstitialGlobalCoolDown();
    return startGate && rewardGate && globalGate;
}

int64_t AdsCheckCanShow::GetInterstitialGlobalCoolDown() const {
    const auto settings = GameSettingsAccess::GetGameSettings();
    if (!settings) return 0;
    const auto ads = settings->GetAdSettings();
    const int64_t base = ads ? ads->interstitialGlobalCoolDown : 0;
    const SVCore::IGDPRManager* consent = m_gdprManager.Get();
    // Only an answered refusal lengthens the pause; a player who has not answered yet gets the
    // base value.
    if (settings->gdpr && settings->gdpr->enabled && consent && consent->HasAnsweredGDPR() &&
        !consent->HasGivenConsent()) {
        const double multiplier = static_cast<double>(settings->gdpr->interstitialGlobalCoolDownNoConsentMultiplier);
        // A base of 30000 with a multiplier of 1.5 gives 45000; a fraction of a millisecond is cut
        // off.
        return static_cast<int64_t>(static_cast<double>(base) * multiplier);
    }
    return base;
}

bool AdsCheckCanShow::CanShowInterstitialAtLocation(const std::string& location) const {
    const auto settings = GameSettingsAccess::GetGameSettings();
    if (!settings) return false;
    const auto ads = settings->GetAdSettings();
    if (!ads || !CanShowAnyInterstitial()) return false;
    if (!ads->interstitialLocationSettings || ads->interstitialLocationSettings->empty()) return false;
    const SVGameSettings::GameSettings::InterstitialLocation* rule = nullptr;
    // The first entry with this location wins, so a later duplicate has no effect. Null entries
    // are skipped.
    for (const auto& entry : *ads->interstitialLocationSettings) {
        if (entry && entry->location == location) {
            rule = entry.get();
            break;
        }
    }
    // A location that the settings do not list is refused, not allowed by default.
    if (!rule || !rule->canShow) return false;
    const auto recorded = m_timeSinceLastInterstitialAtLocation.find(location);
    // No interstitial has been recorded here in this run, so there is no local cooldown to wait
    // for.
    if (recorded == m_timeSinceLastInterstitialAtLocation.end()) return true;
    return Platform::Clock::NowMillis() - recorded->second > rule->cooldown;
}

void AdsCheckCanShow::UpdateLastInterstialAdTime(const std::string& location) {
    const int64_t now = Platform::Clock::NowMillis();
    // One clock reading serves both records, so the global and the local pause start at the same
    // moment.
    m_timeSinceLastInterstitial = now;
    m_timeSinceLastInterstitialAtLocation[location] = now;
}

void AdsCheckCanShow::UpdateLastRewardAdTime(const std::string& location) {
    (void)location;
    // The pause after a rewarded video is the same for every location, so only the time is kept.
    m_timeSinceLastRewardAd = Platform::Clock::NowMillis();
}

}  // namespace SVAds
