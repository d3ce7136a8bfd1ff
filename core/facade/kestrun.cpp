#include "core/facade/kestrun.h"

#include <string>


namespace SVCore {

std::unique_ptr<Kestrun> Kestrun::s_instance;

Kestrun& Kestrun::Instance() {
    if (!s_instance) s_instance.reset(new Kestrun());
    return *s_instance;
}

void Kestrun::ResetInstance() { s_instance.reset(); }

void Kestrun::InitialiseCoreKestrun(SaveData::SaveDataManager* saveDataManager,
                                    Stats::UseStatsManager* useStatsManager,
                                    Engine::Ref<DeviceSettingsManager> deviceSettingsManager) {
    auto& k = Instance();
    if (!k.m_coreAccess)
        k.m_coreAccess = std::make_unique<CoreAccess>(saveDataManager, useStatsManager, deviceSettingsManager);
}

void Kestrun::InitialiseAnalyticsKestrun(IAnalyticsHandler* analyticsHandler) {
    auto& k = Instance();
    if (!k.m_analyticsAccess) k.m_analyticsAccess = std::make_unique<AnalyticsAccess>(analyticsHandler);
}

void Kestrun::InitialiseAdsKestrun(IAdsManager* adsManager) {
    auto& k = Instance();
    if (!k.m_adsAccess) k.m_adsAccess = std::make_unique<AdsAccess>(adsManager);
}

// ---- CoreAccess ----

Kestrun::CoreAccess::CoreAccess(SaveData::SaveDataManager* saveDataManager, Stats::UseStatsManager* useStatsManager,
                                Engine::Ref<DeviceSettingsManager> deviceSettingsManager)
    : m_saveDataManager(saveDataManager),
      m_useStatsManager(useStatsManager),
      m_deviceSettingsManager(std::move(deviceSettingsManager)) {}

int32_t Kestrun::CoreAccess::GetInt(std::string_view bucketKey, int32_t defaultValue, std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetIntInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetInt(std::string_view bucketKey, int32_t value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetIntInternal(bucketKey, subKey, value);
}
int64_t Kestrun::CoreAccess::GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetLongInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetValue(bucketKey, subKey, Utils::JsonValue(std::to_string(value)));
}
std::optional<std::string> Kestrun::CoreAccess::GetString(std::string_view bucketKey,
                                                          std::optional<std::string_view> defaultValue,
                                                          std::string_view subKey) const {
    if (!m_saveDataManager) {
        if (!defaultValue) return std::nullopt;
        return std::string(*defaultValue);
    }
    return m_saveDataManager->GetStringInternal(bucketKey, subKey, defaultValue);
}
void Kestrun::CoreAccess::SetString(std::string_view bucketKey, std::optional<std::string_view> value,
                                    std::string_view subKey) {
    if (!m_saveDataManager) return;
    if (value)
        m_saveDataManager->SetValue(bucketKey, subKey, Utils::JsonValue(*value));
    else
        m_saveDataManager->SetValue(bucketKey, subKey, Utils::JsonValue());
}
bool Kestrun::CoreAccess::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetBoolInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetBoolInternal(bucketKey, subKey, value);
}
float Kestrun::CoreAccess::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetFloatInternal(bucketKey, subKey, defaultValue) : defaultValue;
}
void Kestrun::CoreAccess::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetFloatInternal(bucketKey, subKey, value);
}
void Kestrun::CoreAccess::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->DeleteKeyInternal(bucketKey, subKey);
}
void Kestrun::CoreAccess::SaveBucketData() {
    if (m_saveDataManager) m_saveDataManager->Save();
}

// ---- AnalyticsAccess ----

void Kestrun::AnalyticsAccess::SendEvent(const std::string& eventName) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName);
}
void Kestrun::AnalyticsAccess::SendEvent(const std::string& eventName, const std::string& paramName,
                                         const Utils::JsonValue& paramVal) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName, paramName, paramVal);
}
void Kestrun::AnalyticsAccess::SendEvent(const std::string& eventName, const std::vector<AnalyticsParam>& moreParams) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName, moreParams);
}
void Kestrun::AnalyticsAccess::SetPlayerID(const std::string& playerID) {
    if (m_analyticsHandler) m_analyticsHandler->SetUserId(playerID);
}

// ---- AdsAccess ----

bool Kestrun::AdsAccess::IsAdShowing() const { return m_adsManager && m_adsManager->IsAlive() && m_adsManager->AdStarted(); }

}  // namespace SVCore
