#pragma once
// On pop-ups and buttons that offer a rewarded video: counts the offer in the
// open rewarded-offer analytics record, when the component starts (by
// default) and each time it is enabled (when set); with both set both count.

#include "engine/component.h"

class RewardAdOfferedTrigger : public Engine::Component {
public:
    void SetTriggerOnStart(bool value) { m_triggerOnStart = value; }
    void SetTriggerOnEnable(bool value) { m_triggerOnEnable = value; }
    // The record's OfferedCount goes up by one.
    void IncrementCounter();

    // Registers the component for scenes: "triggerOnStart", "triggerOnEnable".
    static void RegisterComponentType();

protected:
    void Start() override;
    void OnEnable() override;

private:
    bool m_triggerOnStart = true;
    bool m_triggerOnEnable = false;
};
