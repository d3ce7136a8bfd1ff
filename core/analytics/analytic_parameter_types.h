/*
 * Binds each key text to one value type at compile time and makes the pair readable at run time. A
 * literal becomes a KeyText template argument, KindOf maps the C++ type to a boxed kind, and
 * Parameter keeps both as constants behind the virtuals of BaseParameterType. GetParameterType
 * hands out the shared instance, so code that knows only the base can still ask for name and kind.
 * The aliases below are plain names for Parameter types and add no code of their own.
 */
#pragma once
// The vocabulary of analytics record keys: each parameter type is a small
// class naming one key and its declared value type. A record stores a value
// under a key only when the value's kind is exactly the declared one (see
// BaseSchema::SetDictValue).
//
//     using AppActionValue = Parameter<"app_action_value", int32_t>;
//     GetParameterType<AppActionValue>().Name();   // "app_action_value"
//
// The vocabulary is fixed: 93 keys, grouped below by declared type.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/json/json_value.h"

namespace SVAnalytics::AnalyticParameterTypes {

// The declared value type of a key, as the boxed value's kind.
using ValueKind = SVCore::Utils::JsonValue::Kind;

// The run-time view of a key: a function can take this by reference and handle any parameter
// without being a template itself. Name() returns a view, not a copy, so an implementation must
// return text that outlives the call.
class BaseParameterType {
public:
    virtual ~BaseParameterType() = default;
    // The key text.
    virtual std::string_view Name() const = 0;
    // The declared value type.
    virtual ValueKind Type() const = 0;
};

// A key text usable as a template argument.
template <std::size_t N>
struct KeyText {
    // N counts the literal's closing zero, so "app_iap_id", ten characters long, gives N = 11. The
    // array has to stay public: a class type can serve as a template argument only if its members
    // are public and not mutable.
    char text[N]{};
    // Left implicit so that a bare literal can stand in Parameter<"...", V>; with explicit the
    // conversion would be refused. N is deduced from the literal's length.
    constexpr KeyText(const char (&s)[N]) {
        // The characters are copied because a template argument may not point at a string literal.
        // Copying also makes equal texts equal arguments, so the same key and value type written
        // in two source files name the same Parameter.
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    // N - 1 leaves out the closing zero: for "app_iap_id" the view has length 10. With N the name
    // would end in a zero character and differ from the plain key text.
    constexpr std::string_view View() const { return {text, N - 1}; }
};

// The kind a C++ value type is boxed as; only the six declared types exist.
template <class V>
constexpr ValueKind KindOf() {
    // The match is exact, with no conversions: float gives Float and never Double, and a
    // const-qualified type matches nothing. Supporting another value type needs a branch here as
    // well as a kind to return.
    if constexpr (std::is_same_v<V, std::string>) return ValueKind::String;
    else if constexpr (std::is_same_v<V, int32_t>) return ValueKind::Int;
    else if constexpr (std::is_same_v<V, int64_t>) return ValueKind::Long;
    else if constexpr (std::is_same_v<V, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<V, double>) return ValueKind::Double;
    else {
        // The condition depends on V, so it is checked only when this last branch is instantiated.
        // bool passes; a type such as const char* stops the build instead of being given a wrong
        // kind.
        static_assert(std::is_same_v<V, bool>, "a parameter is declared as text, int32, int64, float, double or bool");
        return ValueKind::Bool;
    }
}

// Text and value type together form the identity: "app_action_value" with int32_t and with int64_t
// would be two unrelated types, each with its own shared instance. Changing V in an alias
// therefore changes the kind that Type() reports, and code storing values under that key has to
// follow.
template <KeyText KEY, class V>
class Parameter final : public BaseParameterType {
public:
    using Value = V;
    // KEY has static storage as a template argument of class type, so this view stays valid for
    // the whole run and does not depend on an instance.
    static constexpr std::string_view NAME = KEY.View();
    // Readable without an instance: app_ad_bid_usd has Float here and app_ad_publisher_revenue has
    // Double.
    static constexpr ValueKind KIND = KindOf<V>();
    // Both overrides return the constants above, so the answer through a base reference cannot
    // differ from the one a template reads from the type.
    std::string_view Name() const override { return NAME; }
    ValueKind Type() const override { return KIND; }
};

// One shared instance per parameter type, made on first use. The instances
// hold no state, so nothing needs resetting.
template <class T>
const BaseParameterType& GetParameterType() {
    // A local static is built on the first call, with thread-safe initialisation, so it can be
    // used from other static initialisers whatever their order. Being const without an
    // initialiser, it compiles only while T has no members left uninitialised.
    static const T s_instance;
    // Callers get a reference they do not own; repeated calls for one T give the same object.
    return s_instance;
}

// Text keys.
using AppActionContext = Parameter<"app_action_context", std::string>;
using AppActionType = Parameter<"app_action_type", std::string>;
using AppAdContext = Parameter<"app_ad_context", std::string>;
using AppAdCountry = Parameter<"app_ad_country", std::string>;
using AppAdCurrency = Parameter<"app_ad_currency", std::string>;
using AppAdGroupID = Parameter<"app_ad_group_id", std::string>;
using AppAdGroupName = Parameter<"app_ad_group_name", std::string>;
using AppAdGroupType = Parameter<"app_ad_group_type", std::string>;
using AppAdImpressionID = Parameter<"app_ad_impression_id", std::string>;
using AppAdMopubJson = Parameter<"app_ad_mopub_json", std::string>;
using AppAdNetworkName = Parameter<"app_ad_network_name", std::string>;
using AppAdNetworkPlacementID = Parameter<"app_ad_network_placement_id", std::string>;
using AppAdPrecision = Parameter<"app_ad_precision", std::string>;
using AppAdProvider = Parameter<"app_ad_provider", std::string>;
using AppAdType = Parameter<"app_ad_type", std::string>;
using AppAdUnitFormat = Parameter<"app_ad_unit_format", std::string>;
using AppAdUnitID = Parameter<"app_ad_unit_id", std::string>;
using AppAdUnitName = Parameter<"app_ad_unit_name", std::string>;
using AppAdVersion = Parameter<"app_ad_version", std::string>;
using AppIAPContext = Parameter<"app_iap_context", std::string>;
using AppIAPCurrency = Parameter<"app_iap_currency", std::string>;
using AppIAPID = Parameter<"app_iap_id", std::string>;
using AppInstallID = Parameter<"app_install_id", std::string>;
using EventInfoType = Parameter<"event_info_type", std::string>;
using EventJointID = Parameter<"event_join_id", std::string>;
using GameCurrencyContext = Parameter<"game_currency_context", std::string>;
using GameCurrencyType = Parameter<"game_currency_type", std::string>;
using GameDeviceCountry = Parameter<"game_device_country", std::string>;
using GameDeviceModel = Parameter<"game_device_model", std::string>;
using GameDeviceOS = Parameter<"game_device_os", std::string>;
using GameDevicePlatform = Parameter<"game_device_platform", std::string>;
using GameDeviceProcessorType = Parameter<"game_device_processor_type", std::string>;
using GameDeviceType = Parameter<"game_device_type", std::string>;
using GameDeviceVersion = Parameter<"game_device_version", std::string>;
using GameInfoID = Parameter<"game_info_id", std::string>;
using GameItemContext = Parameter<"game_item_context", std::string>;
using GameItemType = Parameter<"game_item_type", std::string>;
using GameLevelContext = Parameter<"game_level_context", std::string>;
using GameLevelID = Parameter<"game_level_id", std::string>;
using GameLevelType = Parameter<"game_level_type", std::string>;
using GameMLName = Parameter<"game_ml_name", std::string>;
using GameMLQuestion = Parameter<"game_ml_question", std::string>;
using GameMLTreatmentGroup = Parameter<"game_ml_treatment_group", std::string>;
using GameMLValue = Parameter<"game_ml_value", std::string>;
using GamePlayerID = Parameter<"game_player_id", std::string>;
using GameSegmentId = Parameter<"game_segment_id", std::string>;
using GameStageContext = Parameter<"game_stage_context", std::string>;
using GameStageEnvObjectID = Parameter<"game_stage_env_object_id", std::string>;
using GameStageEnvObjectType = Parameter<"game_stage_env_object_type", std::string>;
using GameStageID = Parameter<"game_stage_id", std::string>;
using GameStageItem = Parameter<"game_stage_item", std::string>;
using GameStageOutcome = Parameter<"game_stage_outcome", std::string>;
using GameStagePlayerObjectID = Parameter<"game_stage_player_object_id", std::string>;
using GameStagePlayerObjectType = Parameter<"game_stage_player_object_type", std::string>;
using GameStageRewardID = Parameter<"game_stage_reward_id", std::string>;
using GameStageRewardType = Parameter<"game_stage_reward_type", std::string>;
using GameStageType = Parameter<"game_stage_type", std::string>;
using GameVendorID = Parameter<"game_vendor_id", std::string>;

// 32-bit integer keys.
using AppActionValue = Parameter<"app_action_value", int32_t>;
using AppAdGroupPriority = Parameter<"app_ad_group_priority", int32_t>;
using AppAdValue = Parameter<"app_ad_value", int32_t>;
using EventInfoTimezoneOffset = Parameter<"event_info_timezone_offset", int32_t>;
using GameDeviceScreenHeight = Parameter<"game_device_screen_height", int32_t>;
using GameDeviceScreenWidth = Parameter<"game_device_screen_width", int32_t>;
using GameDeviceSystemMemory = Parameter<"game_device_system_memory", int32_t>;
using GameItemValue = Parameter<"game_item_value", int32_t>;
using GameLevelValue = Parameter<"game_level_value", int32_t>;
using GameStageBalance = Parameter<"game_stage_balance", int32_t>;
using GameStageCount = Parameter<"game_stage_count", int32_t>;
using GameStageEnvObjectCount = Parameter<"game_stage_env_object_count", int32_t>;
using GameStageEnvObjectDamage = Parameter<"game_stage_env_object_damage", int32_t>;
using GameStageEnvObjectHealth = Parameter<"game_stage_env_object_health", int32_t>;
using GameStagePlayerObjectCount = Parameter<"game_stage_player_object_count", int32_t>;
using GameStagePlayerObjectDamage = Parameter<"game_stage_player_object_damage", int32_t>;
using GameStagePlayerObjectHealth = Parameter<"game_stage_player_object_health", int32_t>;
using GameStagePosition = Parameter<"game_stage_position", int32_t>;
using GameStageScore = Parameter<"game_stage_score", int32_t>;
using GameStageValue = Parameter<"game_stage_value", int32_t>;

// 64-bit integer keys.
using AppSessionID = Parameter<"app_session_id", int64_t>;
using AppTransactionID = Parameter<"app_transaction_id", int64_t>;
using EventInfoCreated = Parameter<"event_info_created", int64_t>;
using EventInfoSubmitted = Parameter<"event_info_submitted", int64_t>;
using GameCurrencyAdjustment = Parameter<"game_currency_adjustment", int64_t>;
using GameCurrencyBalance = Parameter<"game_currency_balance", int64_t>;
using GameStageDuration = Parameter<"game_stage_duration", int64_t>;

// Float keys.
using AppAdBid = Parameter<"app_ad_bid_usd", float>;
using AppIAPPrice = Parameter<"app_iap_price", float>;
using GameDeviceScreenDPI = Parameter<"game_device_screen_dpi", float>;
using GameDeviceScreenSize = Parameter<"game_device_screen_size", float>;
using GameStageDistance = Parameter<"game_stage_distance", float>;
using GameStageProgression = Parameter<"game_stage_progression", float>;

// Double keys.
using AppAdPublisherRevenue = Parameter<"app_ad_publisher_revenue", double>;

// Bool keys.
using GameStageRewardUsed = Parameter<"game_stage_reward_used", bool>;
}  // namespace SVAnalytics::AnalyticParameterTypes
