#pragma once
// Typed reading of a cross-promotion location's custom settings.
//
// GetParam<M>(config, "name", fallback) gives the member "name" of
// `config.customSettings` when it was decoded as exactly an M: bool from JSON
// true or false, int32_t from a JSON integer that fits 32 bits, int64_t from a
// longer one, float, std::string, JsonTable (an object) or JsonList (an
// array). No conversion takes place: a member of another kind gives the
// fallback, as do a missing member, a null one and a location without custom
// settings.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "backend/services/cross_promotion/cross_promotion_location_info.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class CrossPromotionLocationExtension {
public:
    template <class M>
    static M GetParam(const CrossPromotionLocationInfo& config, std::string_view param, M fallbackValue) {
        if (!config.customSettings) return fallbackValue;
        const SVCore::Utils::JsonValue* value = config.customSettings->Find(param);
        if (!value) return fallbackValue;
        if constexpr (std::is_same_v<M, bool>) {
            return value->IsBool() ? value->AsBool() : fallbackValue;
        } else if constexpr (std::is_same_v<M, int32_t>) {
            return value->IsInt() ? value->AsInt() : fallbackValue;
        } else if constexpr (std::is_same_v<M, int64_t>) {
            return value->IsLong() ? value->AsLong() : fallbackValue;
        } else if constexpr (std::is_same_v<M, float>) {
            return value->IsFloat() ? value->AsFloat() : fallbackValue;
        } else if constexpr (std::is_same_v<M, std::string>) {
            return value->IsString() ? value->AsString() : fallbackValue;
        } else if constexpr (std::is_same_v<M, SVCore::Utils::JsonTable>) {
            return value->IsTable() ? value->AsTable() : fallbackValue;
        } else if constexpr (std::is_same_v<M, SVCore::Utils::JsonList>) {
            return value->IsList() ? value->AsList() : fallbackValue;
        } else {
            static_assert(!sizeof(M), "GetParam reads bool, int32_t, int64_t, float, std::string, JsonTable or JsonList");
        }
    }
};

}  // namespace SVServer::Requests
