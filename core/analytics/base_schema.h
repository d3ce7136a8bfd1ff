#pragma once
// BaseSchema: a typed analytics record, an event name and a table of
// parameters whose keys and value types come from the parameter vocabulary
// (analytic_parameter_types.h). Every record carries the common
// identification keys from its construction; when a provider takes it
// (GetDataDictionary / GetDataHastable) the record also gets its type, its
// submission time and the player id current at that moment.
//
// Exact-type rule: SetDictValue<P>(value) stores the boxed value under P's
// key only when its kind is exactly P's declared type (an int for a long key,
// a double for a float key, a none value: nothing is stored, nothing is
// reported). Records are made and filled on the main thread.

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/analytics/analytic_parameter_types.h"
#include "core/json/json_value.h"

namespace SVAnalytics {

class BaseSchema {
public:
    // The product id every record names.
    static constexpr const char* GAME_INFO_ID = "vantrel";

    virtual ~BaseSchema() = default;

    const std::string& EventName() const { return m_eventName; }

    // Stores `value` under P's key when its kind is P's declared type.
    template <class P>
    void SetDictValue(const SVCore::Utils::JsonValue& value) {
        if (value.GetKind() != P::KIND) return;
        m_dataDict.Set(std::string(P::NAME), value);
    }

    // The value under P's key as M; M's zero value when the key is absent or
    // M is not P's declared type.
    template <class P, class M>
    M GetDictValue() const {
        if constexpr (!std::is_same_v<M, typename P::Value>) {
            return M{};
        } else {
            const SVCore::Utils::JsonValue* stored = m_dataDict.Find(P::NAME);
            if (!stored || stored->GetKind() != P::KIND) return M{};
            if constexpr (std::is_same_v<M, std::string>) return std::string(stored->AsString());
            else if constexpr (std::is_same_v<M, bool>) return stored->AsBool();
            else if constexpr (std::is_same_v<M, int32_t>) return stored->AsInt();
            else if constexpr (std::is_same_v<M, int64_t>) return stored->AsLong();
            else if constexpr (std::is_same_v<M, float>) return stored->AsFloat();
            else return stored->AsDouble();
        }
    }

    // Sets the keys a record gets when it is taken: "event_info_type",
    // "game_player_id" (the current one) and "event_info_submitted".
    virtual void ApplySpecialParams();
    // The parameter table with the special parameters applied.
    const SVCore::Utils::JsonTable& GetDataDictionary();
    // Likewise, as a new copy.
    SVCore::Utils::JsonTable GetDataHastable();

protected:
    // Sets the event name and the common keys, in this order:
    // "event_info_created", "event_info_timezone_offset", "app_session_id",
    // "game_info_id", "game_player_id", "app_install_id", "game_vendor_id".
    explicit BaseSchema(std::string eventName);
    BaseSchema(const BaseSchema&) = default;
    BaseSchema& operator=(const BaseSchema&) = default;

    // Stores a value of P's declared C++ type: the records' own setters use
    // this, so that no value of theirs is dropped by the exact-type rule.
    template <class P>
    void SetTyped(const typename P::Value& value) {
        SetDictValue<P>(SVCore::Utils::JsonValue(value));
    }

    // The back-end player id, or the empty text while there is none.
    static std::string CurrentPlayerId();

private:
    std::string m_eventName;
    SVCore::Utils::JsonTable m_dataDict;
};

}  // namespace SVAnalytics
