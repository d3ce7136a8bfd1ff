#pragma once
// The vocabulary of analytics record keys: each parameter type is a small
// class naming one key and its declared value type. A record stores a value
// under a key only when the value's kind is exactly the declared one (see
// BaseSchema::SetDictValue).
//
//     using AppActionValue = Parameter<"app_action_value", int32_t>;
//     GetParameterType<AppActionValue>().Name();   // "app_action_value"
//
// Only the keys of the records built so far are declared here; a record that
// needs another key adds its line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/json/json_value.h"

namespace SVAnalytics::AnalyticParameterTypes {

// The declared value type of a key, as the boxed value's kind.
using ValueKind = SVCore::Utils::JsonValue::Kind;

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
    char text[N]{};
    constexpr KeyText(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

// The kind a C++ value type is boxed as; only the six declared types exist.
template <class V>
constexpr ValueKind KindOf() {
    if constexpr (std::is_same_v<V, std::string>) return ValueKind::String;
    else if constexpr (std::is_same_v<V, int32_t>) return ValueKind::Int;
    else if constexpr (std::is_same_v<V, int64_t>) return ValueKind::Long;
    else if constexpr (std::is_same_v<V, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<V, double>) return ValueKind::Double;
    else {
        static_assert(std::is_same_v<V, bool>, "a parameter is declared as text, int32, int64, float, double or bool");
        return ValueKind::Bool;
    }
}

template <KeyText KEY, class V>
class Parameter final : public BaseParameterType {
public:
    using Value = V;
    static constexpr std::string_view NAME = KEY.View();
    static constexpr ValueKind KIND = KindOf<V>();
    std::string_view Name() const override { return NAME; }
    ValueKind Type() const override { return KIND; }
};

// One shared instance per parameter type, made on first use. The instances
// hold no state, so nothing needs resetting.
template <class T>
const BaseParameterType& GetParameterType() {
    static const T s_instance;
    return s_instance;
}

// Text keys.
using AppActionContext = Parameter<"app_action_context", std::string>;
using AppActionType = Parameter<"app_action_type", std::string>;
using AppInstallID = Parameter<"app_install_id", std::string>;
using EventInfoType = Parameter<"event_info_type", std::string>;
using EventJointID = Parameter<"event_join_id", std::string>;
using GameDeviceCountry = Parameter<"game_device_country", std::string>;
using GameDeviceModel = Parameter<"game_device_model", std::string>;
using GameDeviceOS = Parameter<"game_device_os", std::string>;
using GameDevicePlatform = Parameter<"game_device_platform", std::string>;
using GameDeviceProcessorType = Parameter<"game_device_processor_type", std::string>;
using GameDeviceType = Parameter<"game_device_type", std::string>;
using GameDeviceVersion = Parameter<"game_device_version", std::string>;
using GameInfoID = Parameter<"game_info_id", std::string>;
using GamePlayerID = Parameter<"game_player_id", std::string>;
using GameSegmentId = Parameter<"game_segment_id", std::string>;
using GameVendorID = Parameter<"game_vendor_id", std::string>;

// 32-bit integer keys.
using AppActionValue = Parameter<"app_action_value", int32_t>;
using AppAdValue = Parameter<"app_ad_value", int32_t>;
using EventInfoTimezoneOffset = Parameter<"event_info_timezone_offset", int32_t>;
using GameDeviceScreenHeight = Parameter<"game_device_screen_height", int32_t>;
using GameDeviceScreenWidth = Parameter<"game_device_screen_width", int32_t>;
using GameDeviceSystemMemory = Parameter<"game_device_system_memory", int32_t>;

// 64-bit integer keys.
using AppSessionID = Parameter<"app_session_id", int64_t>;
using EventInfoCreated = Parameter<"event_info_created", int64_t>;
using EventInfoSubmitted = Parameter<"event_info_submitted", int64_t>;
using GameStageDuration = Parameter<"game_stage_duration", int64_t>;

// Float keys.
using GameDeviceScreenDPI = Parameter<"game_device_screen_dpi", float>;
using GameDeviceScreenSize = Parameter<"game_device_screen_size", float>;

}  // namespace SVAnalytics::AnalyticParameterTypes
