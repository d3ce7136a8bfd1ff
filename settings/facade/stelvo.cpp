/*
 * Passes game calls on to the service modules that Kestrun hands out, testing each module pointer
 * before use. Most operations are a single forwarded call, but a few build on others: ShowRewardAd
 * chooses between a pop-up and a video request and draws on ShowPopUpInfo and GetLocalisedText,
 * while IncrementAndSetInt is made of GetInt and SetInt. Callbacks are moved along to the module
 * that takes them, so whatever they capture must stay valid until they run or are dropped.
 */
#include "settings/facade/stelvo.h"

#include <utility>

#include "core/analytics/reward_ad_offered_schema.h"
#include "core/localisation/localisation_manager.h"
#include "core/stats/use_stats_manager.h"
#include "platform/net/reachability.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"

using SVCore::Kestrun;

namespace {

// 32-bit signed addition that wraps on overflow.
int32_t WrappingAdd(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, so the sum is taken unsigned and converted back:
    // 2147483647 + 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// ---- advertisements ----

void Stelvo::EnableBannerAds(bool enabled) {
    if (auto* ads = Kestrun::Ads()) ads->SetBannerAdsEnabled(enabled);
}

void Stelvo::ShowRewardAd(const std::string& location, Action success, Action fail) {
    if (!Platform::Reachability::IsReachable()) {
        ShowPopUpInfo();
        if (fail) fail();
        return;
    }
    if (auto* ads = Kestrun::Ads()) {
        // The lambda takes over success because the result can arrive after this function has
        // returned. It does not capture fail, so no outcome can reach it.
        ads->ShowRewardAd(location, [success = std::move(success)](VideoResult result) {
            switch (result) {
            case VideoResult::Failed:
                // The text is looked up when the result arrives, not when the video is requested.
                ShowPopUpInfo({}, GetLocalisedText(NO_AD_TO_SHOW_KEY));
                break;
            case VideoResult::FailedNoInternet:
                ShowPopUpInfo();
                break;
            case VideoResult::Finished:
                if (success) success();
                break;
            // A result value not listed above is treated as Skipped, so only Finished can run
            // success.
            case VideoResult::Skipped:
            default:
                break;
            }
        });
    }
    // At once, whatever the outcome will be.
    if (fail) fail();
}

void Stelvo::ShowInterstitialAd(const std::string& location, Action finished) {
    if (auto* ads = Kestrun::Ads()) ads->ShowInterstitialAd(location, std::move(finished));
}

// ---- settings, connection, store ----

std::shared_ptr<SVGameSettings::GameSettings::GameSettings> Stelvo::GetGameSettings() {
    // The shared pointer keeps its document alive after a newer one replaces it, so a held copy
    // goes stale but does not dangle. It is null without a settings manager.
    return SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings();
}

bool Stelvo::CheckCanPlay(Action closeCallback) {
    auto* core = Kestrun::Core();
    // Without a core the test stops early, and closeCallback is dropped without being run.
    return !core || core->CheckForConnectionToPlay(std::move(closeCallback));
}

bool Stelvo::IsInAirplaneMode() {
    auto* core = Kestrun::Core();
    // Without a core the platform is asked directly, so an unreachable network still answers true
    // here.
    return core ? core->IsAirplaneMode() : !Platform::Reachability::IsReachable();
}

bool Stelvo::HasPurchasedNoAds() {
    auto* market = Kestrun::Market();
    return market && market->HasPurchasedNoAds();
}

void Stelvo::TryToShowSpecialOfferAtLocation(const std::string& location) {
    if (auto* market = Kestrun::Market()) market->TryToShowSpecialOfferAtLocation(location, true);
}

// ---- localised text ----

std::string Stelvo::GetLocalisedText(std::string_view key) {
    auto* localisation = Kestrun::Localisation();
    return localisation ? localisation->GetLocalisedString(key)
                        : SVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT;
}

// ---- analytics ----

void Stelvo::SendEvent(const std::string& eventName) {
    if (auto* analytics = Kestrun::Analytics()) analytics->SendEvent(eventName);
}

void Stelvo::SendProgressionEvent(int32_t level, int32_t stage, ProgressPhase phase, ProgressState progressState,
                                  int32_t score) {
    if (auto* analytics = Kestrun::Analytics()) analytics->SendProgressionEvent(level, stage, phase, progressState, score);
}

void Stelvo::IncreaseRewardAdOfferedCount() {
    auto* analytics = Kestrun::Analytics();
    if (!analytics) return;
    // When no record comes back the count is left alone. Otherwise the value is read from and
    // written to the same record, so 2 becomes 3.
    if (auto record = analytics->GetOrJoinEvent<SVAnalytics::RewardAdOfferedSchema>())
        record->SetOfferedCount(WrappingAdd(record->OfferedCount(), 1));
}

// ---- sound and haptics ----

void Stelvo::PlaySFX(const SVAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                     Action callback, int32_t channel, float pitch) {
    // Without the audio module the callback is dropped without being run, so game flow must not
    // depend on it alone.
    if (auto* audio = Kestrun::Audio()) audio->PlaySFX(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Stelvo::PlayMusic(const SVAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                       Action callback, int32_t channel, float pitch) {
    if (auto* audio = Kestrun::Audio())
        audio->PlayMusic(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Stelvo::StopSFX(int32_t channel) {
    // Stop gets whatever channel is given, so passing the music channel here asks for that one to
    // stop; the name does not limit it to effects.
    if (auto* audio = Kestrun::Audio()) audio->Stop(channel);
}

void Stelvo::PlayOneShotSFX(const SVAudio::AudioClipReference& clip, float volume, int32_t channel, float pitch) {
    if (auto* audio = Kestrun::Audio()) audio->PlayOneShotSFX(clip, volume, channel, pitch);
}

void Stelvo::SetChannelVolume(int32_t channel, float volume) {
    if (auto* audio = Kestrun::Audio()) audio->SetChannelVolume(channel, volume);
}

void Stelvo::SetChannelVolumeInTime(int32_t channel, float volume, float time) {
    if (auto* audio = Kestrun::Audio()) audio->SetChannelVolumeInTime(channel, volume, time);
}

void Stelvo::TriggerHaptics(HapticType type) {
    if (auto* haptics = Kestrun::Haptics()) haptics->Trigger(type);
}

void Stelvo::TriggerHapticsBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, HapticType hapticType,
                                 bool useRealTime) {
    if (auto* haptics = Kestrun::Haptics())
        haptics->TriggerBurst(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime);
}

// ---- use statistics, pop-ups ----

void Stelvo::RecordNewPlay() {
    auto* core = Kestrun::Core();
    // The pointer is null both without a core and when the core has no statistics manager, so one
    // test covers both cases.
    if (SVCore::Stats::UseStatsManager* stats = core ? core->GetUseStats() : nullptr) stats->RecordANewPlay();
}

void Stelvo::ShowRateUs() {
    if (auto* rating = Kestrun::Rating()) rating->TryShowRatingPopUp();
}

void Stelvo::ShowPopUpInfo(Action closedCallback, const std::string& overrideBodyText) {
    if (auto* core = Kestrun::Core()) core->ShowPopUpInfo(std::move(closedCallback), overrideBodyText);
}

// ---- save data ----

void Stelvo::Save() {
    if (auto* core = Kestrun::Core()) core->SaveBucketData();
}

int32_t Stelvo::GetInt(std::string_view bucketKey, int32_t defaultValue, std::string_view subKey) {
    auto* core = Kestrun::Core();
    // The default goes to the core for a key never written, and is answered here when there is no
    // core.
    return core ? core->GetInt(bucketKey, defaultValue, subKey) : defaultValue;
}

void Stelvo::SetInt(std::string_view bucketKey, int32_t value, std::string_view subKey) {
    if (auto* core = Kestrun::Core()) core->SetInt(bucketKey, value, subKey);
}

int32_t Stelvo::IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey, int32_t increment) {
    // Reads, adds, then writes under the same key and sub-key: a saved 5 with increment -2 stores
    // and returns 3. Without a core the read gives 0 and the write does nothing, so the increment
    // itself is returned.
    const int32_t sum = WrappingAdd(GetInt(bucketKey, 0, subKey), increment);
    SetInt(bucketKey, sum, subKey);
    return sum;
}

float Stelvo::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey) {
    auto* core = Kestrun::Core();
    return core ? core->GetFloat(bucketKey, defaultValue, subKey) : defaultValue;
}

void Stelvo::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (auto* core = Kestrun::Core()) core->SetFloat(bucketKey, value, subKey);
}

bool Stelvo::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey) {
    auto* core = Kestrun::Core();
    return core ? core->GetBool(bucketKey, defaultValue, subKey) : defaultValue;
}

void Stelvo::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (auto* core = Kestrun::Core()) core->SetBool(bucketKey, value, subKey);
}

int64_t Stelvo::GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey) {
    auto* core = Kestrun::Core();
    return core ? core->GetLong(bucketKey, defaultValue, subKey) : defaultValue;
}

void Stelvo::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    if (auto* core = Kestrun::Core()) core->SetLong(bucketKey, value, subKey);
}

std::optional<std::string> Stelvo::GetString(std::string_view bucketKey, std::optional<std::string_view> defaultValue,
                                             std::string_view subKey) {
    if (auto* core = Kestrun::Core()) return core->GetString(bucketKey, defaultValue, subKey);
    // The default is only a view, so it is copied into an owned string that outlives the caller's
    // buffer. A missing default stays nullopt, distinct from an empty text.
    return defaultValue ? std::optional<std::string>(std::string(*defaultValue)) : std::nullopt;
}

void Stelvo::SetString(std::string_view bucketKey, std::optional<std::string_view> value, std::string_view subKey) {
    if (auto* core = Kestrun::Core()) core->SetString(bucketKey, value, subKey);
}
