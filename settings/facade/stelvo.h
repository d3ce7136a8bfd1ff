#pragma once
// Stelvo: the game's door to the service layer. Every operation is
// class-wide and forwards to an access object of the facade (Kestrun),
// fetched at each call; the class holds no state. Its own logic is the
// rewarded-video flow with its information pop-ups, the wrapping increment of
// a saved int and the composite formatting of localised texts.
//
// The start-up sequence registers every module before game code runs. Should
// an operation be called while its module is missing, it does nothing and
// answers what the facade answers for a missing module: the default given,
// false, 0 or none (CheckCanPlay: true, nothing blocks play; GetLocalisedText:
// "-KEY NOT FOUND-"). Main thread only.

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/audio/audio_clip_reference.h"
#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"
#include "core/haptics/haptics_manager.h"
#include "core/text/composite_format.h"

namespace SVGameSettings::GameSettings {
class GameSettings;
}

class Stelvo {
public:
    using Action = std::function<void()>;
    using VideoResult = SVCore::IAdsManager::VideoResult;
    using HapticType = SVHaptics::Haptics::HapticsManager::HapticType;
    using ProgressPhase = SVCore::IAnalyticsHandler::ProgressPhase;
    using ProgressState = SVCore::IAnalyticsHandler::ProgressState;

    // The localisation key of the information pop-up's text when no rewarded video could be shown.
    static constexpr const char* NO_AD_TO_SHOW_KEY = "PopupNoConnection.NoAdToShow";

    Stelvo() = delete;

    // ---- advertisements ----
    static void EnableBannerAds(bool enabled);
    // Offline (the platform reports no reachability at all): shows the
    // information pop-up with its default text and never asks for a video.
    // Online: asks for a rewarded video whose outcome later runs `success`
    // on Finished, shows the information pop-up with the text of
    // "PopupNoConnection.NoAdToShow" on Failed and with its default text on
    // FailedNoInternet, and does nothing on Skipped. In both cases `fail`,
    // when given, runs once right after the request, before this returns;
    // no outcome runs it again. Callers rely on that.
    static void ShowRewardAd(const std::string& location, Action success, Action fail = {});
    // Without the ads module nothing shows and `finished` does not run.
    static void ShowInterstitialAd(const std::string& location, Action finished = {});

    // ---- settings, connection, store ----
    // The current settings document; fetch it at every use (it is replaced whole).
    static std::shared_ptr<SVGameSettings::GameSettings::GameSettings> GetGameSettings();
    // False, with the force-connection pop-up shown, when play is blocked for want of a connection.
    static bool CheckCanPlay(Action closeCallback = {});
    static bool IsInAirplaneMode();
    // Always true; the store is not asked.
    static bool ShowIAPS() { return true; }
    static bool HasPurchasedNoAds();
    // Always allowed over other pop-ups.
    static void TryToShowSpecialOfferAtLocation(const std::string& location);

    // ---- localised text ----
    static std::string GetLocalisedText(std::string_view key);
    // The localised text used as a composite format ({0}, {1}, ...) over the
    // arguments, each turned into text first (see ArgumentText). Placeholders
    // without an argument and malformed brace text stay as written (see
    // SVCore::Utils::CompositeFormat); arguments are never read past their count.
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static std::string GetLocalisedText(std::string_view key, const Args&... formatting) {
        const std::vector<std::string> arguments{ArgumentText(formatting)...};
        return SVCore::Utils::CompositeFormat::Format(GetLocalisedText(key), arguments);
    }
    // A text as it is; bool as "True" or "False"; integers in decimal;
    // floating-point numbers in their shortest round-trip form ("0.5", "1e+20").
    template <class T>
    static std::string ArgumentText(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_arithmetic_v<T>) {
            char buffer[64];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
            return std::string(buffer, written.ptr);
        } else {
            static_assert(std::is_convertible_v<const T&, std::string_view>,
                          "a localised text's argument is a text, a bool or a number");
            return std::string(std::string_view(value));
        }
    }

    // ---- analytics ----
    static void SendEvent(const std::string& eventName);
    static void SendProgressionEvent(int32_t level, int32_t stage, ProgressPhase phase, ProgressState progressState,
                                     int32_t score = -1);
    // Adds one to the open reward-ad-offered record (joined or created); the record stays open.
    static void IncreaseRewardAdOfferedCount();

    // ---- sound and haptics ----
    static void PlaySFX(const SVAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                        bool looping = false, Action callback = {},
                        int32_t channel = SVAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    static void PlayMusic(const SVAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                          bool looping = false, Action callback = {},
                          int32_t channel = SVAudio::AudioManager::CHANNEL_MUSIC, float pitch = 1.0f);
    static void StopSFX(int32_t channel = SVAudio::AudioManager::CHANNEL_SFX);
    static void PlayOneShotSFX(const SVAudio::AudioClipReference& clip, float volume = 1.0f,
                               int32_t channel = SVAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    static void SetChannelVolume(int32_t channel, float volume);
    static void SetChannelVolumeInTime(int32_t channel, float volume, float time);
    static void TriggerHaptics(HapticType type);
    static void TriggerHapticsBurst(int hapticBurstAmount = SVHaptics::Haptics::HapticsManager::DEFAULT_BURST_AMOUNT,
                                    float timeBetweenHapticsBurst =
                                        SVHaptics::Haptics::HapticsManager::DEFAULT_BURST_SPACING,
                                    HapticType hapticType = HapticType::MEDIUM, bool useRealTime = false);

    // ---- use statistics, pop-ups ----
    // Counts one play and raises the new-play event.
    static void RecordNewPlay();
    static void ShowRateUs();
    // A non-empty override replaces the information pop-up's default body.
    static void ShowPopUpInfo(Action closedCallback = {}, const std::string& overrideBodyText = "");

    // ---- save data (a sub-key keeps a separate value per sub-key) ----
    // Writes every dirty bucket, then flushes the key-value store.
    static void Save();
    static int32_t GetInt(std::string_view bucketKey, int32_t defaultValue, std::string_view subKey = {});
    static void SetInt(std::string_view bucketKey, int32_t value, std::string_view subKey = {});
    // The saved int (0 when never written) plus `increment`, in 32-bit
    // arithmetic that wraps on overflow; stored and answered.
    static int32_t IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey = {}, int32_t increment = 1);
    static float GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey = {});
    static void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    static bool GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey = {});
    static void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    static int64_t GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey = {});
    static void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
    static std::optional<std::string> GetString(std::string_view bucketKey,
                                                std::optional<std::string_view> defaultValue,
                                                std::string_view subKey = {});
    static void SetString(std::string_view bucketKey, std::optional<std::string_view> value,
                          std::string_view subKey = {});

    template <class T>
    static std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) {
        auto* core = SVCore::Kestrun::Core();
        return core ? core->GetList<T>(bucketKey, subKey) : std::vector<T>{};
    }
    template <class T>
    static void SetList(std::string_view bucketKey, const std::vector<T>& value, std::string_view subKey = {}) {
        if (auto* core = SVCore::Kestrun::Core()) core->SetList<T>(bucketKey, value, subKey);
    }
    template <class K, class V, class Map = std::map<K, V>>
    static Map GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) {
        auto* core = SVCore::Kestrun::Core();
        return core ? core->GetDictionary<K, V, Map>(bucketKey, subKey) : Map{};
    }
    template <class Map>
    static void SetDictionary(std::string_view bucketKey, const Map& value, std::string_view subKey = {}) {
        if (auto* core = SVCore::Kestrun::Core()) core->SetDictionary<Map>(bucketKey, value, subKey);
    }
};
