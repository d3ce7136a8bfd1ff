#pragma once
// The engine's animation phase: advances every active animator once per frame.
// Created with the first animator and installed in the runtime; gone with the
// runtime's reset. Animators register on creation and leave on destruction.

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/runtime.h"

namespace Engine {

// What the animation phase advances: a component that animates itself.
class AnimatedComponent : public Component {
public:
    // Advances by the frame's scaled or unscaled seconds, as the component chooses.
    virtual void Step(float scaledSeconds, float unscaledSeconds) = 0;
};

class AnimationSystem : public IAnimationSystem {
public:
    static AnimationSystem& Instance();

    void Add(AnimatedComponent* animated);
    void Remove(AnimatedComponent* animated);
    void Animate(float dt) override;

private:
    // Handles, so that a component destroyed during the pass reads as gone.
    std::vector<Ref<AnimatedComponent>> m_animators;
};

}  // namespace Engine
