/*
 * Creates the animation system on first use, gives the runtime a plain pointer to it and steps the
 * registered components from Animate. Add and Remove edit the handle list, and the reset hook
 * drops the system, so a later Instance call builds and installs a new one.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>
#include <memory>

#include "engine/time.h"

namespace Engine {

namespace {

std::unique_ptr<AnimationSystem>& Slot() {
    static std::unique_ptr<AnimationSystem> s_system;
    return s_system;
}

}  // namespace

AnimationSystem& AnimationSystem::Instance() {
    static const bool s_hooked = [] {
        Runtime::AddResetHook([] {
            // Only this system is ever installed in the animation phase.
            Runtime::Instance().SetAnimationSystem(nullptr);
            // The runtime lets go of its pointer before the object it points to is destroyed.
            Slot().reset();
        });
        return true;
    }();
    (void)s_hooked;
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<AnimationSystem>();
        Runtime::Instance().SetAnimationSystem(slot.get());
    }
    return *slot;
}

void AnimationSystem::Add(AnimatedComponent* animated) { m_animators.emplace_back(animated); }

void AnimationSystem::Remove(AnimatedComponent* animated) {
    std::erase_if(m_animators, [animated](const Ref<AnimatedComponent>& r) { return r.Get() == animated || !r; });
}

void AnimationSystem::Animate(float dt) {
    const float unscaled = Time::UnscaledDeltaTime();
    // Events may create or destroy animators: step the ones present at the start.
    const std::size_t count = m_animators.size();
    // The size is read again each round because a Step may shrink the list below the starting
    // count.
    for (std::size_t i = 0; i < count && i < m_animators.size(); ++i) {
        AnimatedComponent* animator = m_animators[i].Get();
        if (animator && animator->IsActiveAndEnabled()) animator->Step(dt, unscaled);
    }
}

}  // namespace Engine
