/*
 * Counts rewarded-ad offers from the component's start and enable hooks, each behind its own flag,
 * which scene data can set.
 */
#include "ads/manager/reward_ad_offered_trigger.h"

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "settings/facade/stelvo.h"

void RewardAdOfferedTrigger::IncrementCounter() { Stelvo::IncreaseRewardAdOfferedCount(); }

void RewardAdOfferedTrigger::Start() {
    if (m_triggerOnStart) IncrementCounter();
}

void RewardAdOfferedTrigger::OnEnable() {
    if (m_triggerOnEnable) IncrementCounter();
}

void RewardAdOfferedTrigger::RegisterComponentType() {
    Engine::ComponentRegistry::Register<RewardAdOfferedTrigger>(
        Engine::TypeName<RewardAdOfferedTrigger>(),
        [](RewardAdOfferedTrigger& t, const nlohmann::json& fields, const Engine::PrefabContext&) {
            // A field absent from the scene data keeps the member's default, start on and enable
            // off; a value that is not a boolean makes get throw.
            if (fields.contains("triggerOnStart")) t.SetTriggerOnStart(fields["triggerOnStart"].get<bool>());
            if (fields.contains("triggerOnEnable")) t.SetTriggerOnEnable(fields["triggerOnEnable"].get<bool>());
        });
}
