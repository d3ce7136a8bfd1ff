/*
 * Ties the inherited rolling counter to one resource id: Awake shows the held value at once, and
 * later events for that id become animated targets.
 */
#include "template/economy/resources_widget.h"

#include "core/device/culture_info.h"
#include "core/text/number_format.h"
#include "template/economy/resources_manager.h"

void ResourcesWidget::Awake() {
    RollingCounterWidget::Awake();
    m_resourceToken = ResourcesManager::ResourceValueChanged.Subscribe([this](const std::string& id, int64_t value) {
        // The event is shared by all resources, so other ids are dropped here.
        if (id == m_resource) SetValue(value, true);
    });
    ResourcesManager* manager = ResourcesManager::Instance();
    // Asking IsRegistered first avoids the error GetResource logs for an unknown id. A later
    // registration raises the event and rolls the counter from 0.
    Jump(manager && manager->IsRegistered(m_resource) ? manager->GetResource(m_resource) : 0);
    WriteText();
    StartRolling();
}

void ResourcesWidget::OnDestroy() {
    RollingCounterWidget::OnDestroy();
    if (m_resourceToken) ResourcesManager::ResourceValueChanged.Unsubscribe(m_resourceToken);
    m_resourceToken = {};
}

std::string ResourcesWidget::TextOf(int64_t value) const {
    return m_resourcePrefix + SVCore::Utils::NumberFormat::FormatComposite(
                                  VALUE_FORMAT, value, SVCore::CultureInfo::CurrentCulture().NumberSymbols()) +
           m_resourceSuffix;
}
