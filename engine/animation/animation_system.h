#pragma once
// The engine's animation phase: advances every active animator once per frame.
// Created with the first animator and installed in the runtime; gone with the
// runtime's reset. Animators register on creation and leave on destruction.

#include <vector>

#include "engine/ref.h"
#include "engine/runtime.h"

namespace Engine {

class Animator;

class AnimationSystem : public IAnimationSystem {
public:
    static AnimationSystem& Instance();

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Animate(float dt) override;

private:
    // Handles, so that an animator destroyed during the pass reads as gone.
    std::vector<Ref<Animator>> m_animators;
};

}  // namespace Engine
