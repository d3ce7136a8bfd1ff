// The facade's device forwards: language and region of the live device-settings manager.

#include "core/device/device_settings_manager.h"
#include "core/facade/kestrun.h"

namespace SVCore {

std::optional<std::string> Kestrun::CoreAccess::DeviceGetLanguageCode() const {
    DeviceSettingsManager* manager = m_deviceSettingsManager.Get();
    if (manager == nullptr) return std::nullopt;
    return manager->Settings().GetLanguageCode();
}

std::optional<std::string> Kestrun::CoreAccess::DeviceGetRegion() const {
    DeviceSettingsManager* manager = m_deviceSettingsManager.Get();
    if (manager == nullptr) return std::nullopt;
    return manager->Settings().GetRegion();
}

}  // namespace SVCore
