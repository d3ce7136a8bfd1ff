#include "analytics/components/analytics.h"

#include "analytics/providers/social_provider.h"
#include "engine/application.h"
#include "engine/component_registry.h"
#include "platform/services/game_stats_service.h"
#include "platform/services/social_service.h"

namespace SVGameplay {

void Analytics::RegisterComponentType() { Engine::ComponentRegistry::Register<Analytics>(); }

void Analytics::Awake() {
    Engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    // The completion refers to no component: it may come after this one is gone.
    Platform::SocialService::Init(&SVAnalytics::SocialProvider::ActivateWhenInitialized);
}

void Analytics::Start() { Platform::GameStatsService::Initialize(); }

void Analytics::OnApplicationPause(bool paused) {
    if (paused) return;
    if (Platform::SocialService::IsInitialized()) Platform::SocialService::ActivateApp();
}

}  // namespace SVGameplay
