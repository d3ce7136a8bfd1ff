#pragma once
// ResourcesWidget: a counter of one registered resource, rolling toward its
// value: prefix, the value grouped by thousands ("{0:n0}"), suffix. It hears
// ResourcesManager::ResourceValueChanged for its own id from its creation
// until it is destroyed.

#include <string>

#include "core/events/event.h"
#include "template/economy/rolling_counter_widget.h"

class ResourcesWidget : public RollingCounterWidget {
public:
    static constexpr const char* VALUE_FORMAT = "{0:n0}";

    // Set before the widget is created (scene fields).
    void SetResource(std::string resourceId) { m_resource = std::move(resourceId); }
    void SetTexts(std::string prefix, std::string suffix) {
        m_resourcePrefix = std::move(prefix);
        m_resourceSuffix = std::move(suffix);
    }

protected:
    void Awake() override;
    void OnDestroy() override;
    std::string TextOf(int64_t value) const override;

private:
    std::string m_resource;
    std::string m_resourcePrefix;
    std::string m_resourceSuffix;
    SVCore::Events::EventToken m_resourceToken;
};
