#pragma once
// Plays named states of the object's animator and reports when a played state
// has finished (once, to the last play's callback). While a state that asks
// for it plays, the object keeps the position it had when the state was
// played: relative states add their curves to it, override-first-position
// states blend from it into the animated position.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/base_behaviour.h"
#include "engine/animation/animator.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace SVUserInterface {

struct UIAnimState {
    std::string animationName;
    bool isPositionRelative = false;
    bool overrideFirstPosition = false;
    // The engine's hash of the name, computed on first use; -1 until then.
    int32_t animationNameHash = -1;

    int32_t Hash();
};

class UIAnimator : public SVCore::Utils::BaseBehaviour {
public:
    using Callback = std::function<void()>;

    void PlayAnimation(std::string_view animationName, Callback onFinished = {}, float startTime = 0.0f,
                       bool checkIsPlayingFirst = false, float crossFade = 0.0f, int layer = 0);
    bool HasAnimationStateWithName(std::string_view stateName) const;
    // The first registered state of that name, or nullptr.
    UIAnimState* GetAnimStateFromAnimationName(std::string_view animationName);
    // The active state's name; empty when there is none.
    std::string GetCurrentAnim() const;
    void AddState(std::string name);
    void ChangeAnimaState(int index, std::string animationName);
    const std::vector<UIAnimState>& GetAnimationList() const { return m_animStates; }
    // Configures one state with its flags (the template's list).
    void AddState(UIAnimState state);

    void SetAnimator(Engine::Animator* animator) { m_animator = animator; }
    Engine::Animator* GetAnimator() const { return m_animator.Get(); }
    void SetAnimatorSpeed(float speed);
    void StopAnimator();
    // Takes the held finished callback, clears it and runs it.
    void AnimationFinished();

    void SetUseFirstFrameHack(bool value) { m_useFirstFrameHack = value; }
    void SetContinueAnimationOnEnable(bool value) { m_continueAnimationOnEnable = value; }
    void SetTurnOnAnimatorOnEnable(bool value) { m_turnOnAnimatorOnEnable = value; }
    bool ActiveAnimHasFinished() const { return m_activeAnimHasFinished; }
    float CurrentClipTime() const { return m_currentClipTime; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    UIAnimState* FindByHash(int32_t hash);
    void Enter(UIAnimState* state);

    std::vector<UIAnimState> m_animStates;
    // The animator on this object (or the one set); a handle, since the engine
    // may destroy it first.
    Engine::Ref<Engine::Animator> m_animator;
    bool m_useFirstFrameHack = false;
    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;
    Engine::Vector3 m_startPosition{0.0f};
    bool m_animStarted = false;
    Callback m_animFinishedCallback;
    // Indices into m_animStates (-1: none), stable while states are added.
    int m_activeUIAnimState = -1;
    int m_incomingUIAnimState = -1;
    bool m_activeAnimHasFinished = true;
    float m_currentClipTime = 0.0f;
    bool m_isOverrideFirstPosition = false;
    bool m_isRelativePosition = false;
    int m_layer = 0;
};

}  // namespace SVUserInterface
