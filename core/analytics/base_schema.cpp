/*
 * Fills a record's parameter table in two stages. Construction stores the facts known at creation,
 * and both getters run the virtual ApplySpecialParams before giving out the table, so keys added
 * by a subclass's override are included. The player id is written in both stages, because it may
 * change while a record is open.
 */
#include "core/analytics/base_schema.h"

#include <utility>

#include "core/device/vendor_id.h"
#include "core/facade/kestrun.h"
#include "core/utils/time_utils.h"
#include "platform/application_session.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

BaseSchema::BaseSchema(std::string eventName) : m_eventName(std::move(eventName)) {
    using SVCore::Utils::TimeUtils;
    SetDictValue<Keys::EventInfoCreated>(TimeUtils::GetEpochTimeMills());
    // The cast fixes the kind to int; SetDictValue silently drops a value of another kind.
    SetDictValue<Keys::EventInfoTimezoneOffset>(static_cast<int32_t>(TimeUtils::GetUTCOffsetHours()));
    SetDictValue<Keys::AppSessionID>(Platform::ApplicationSession::Id());
    SetDictValue<Keys::GameInfoID>(GAME_INFO_ID);
    SetDictValue<Keys::GamePlayerID>(CurrentPlayerId());
    SVCore::Kestrun::ServerAccess* server = SVCore::Kestrun::Server();
    SetDictValue<Keys::AppInstallID>(server ? server->GetInstallID() : std::string());
    SetDictValue<Keys::GameVendorID>(SVCore::Utils::VendorID::get());
}

std::string BaseSchema::CurrentPlayerId() {
    SVCore::Kestrun::ServerAccess* server = SVCore::Kestrun::Server();
    return server ? server->GetPlayerID() : std::string();
}

void BaseSchema::ApplySpecialParams() {
    SetDictValue<Keys::EventInfoType>(m_eventName);
    SetDictValue<Keys::GamePlayerID>(CurrentPlayerId());
    SetDictValue<Keys::EventInfoSubmitted>(SVCore::Utils::TimeUtils::GetEpochTimeMills());
}

const SVCore::Utils::JsonTable& BaseSchema::GetDataDictionary() {
    // Writes into the stored table itself, so taking a record again moves its submission time
    // forward.
    ApplySpecialParams();
    return m_dataDict;
}

SVCore::Utils::JsonTable BaseSchema::GetDataHastable() {
    ApplySpecialParams();
    return m_dataDict;
}

}  // namespace SVAnalytics
