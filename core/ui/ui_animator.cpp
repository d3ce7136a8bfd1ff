/*
 * Follows a played state by comparing the animator's state hash with those of the registered
 * states. PlayAnimation only marks a state as incoming; Update waits until the animator reports
 * it, makes it active through Enter, and later notices its end and runs the callback. LateUpdate
 * then adjusts the animated position with the start position captured at the play. States are
 * remembered by index, so the list must not be reordered or shortened.
 */
#include "core/ui/ui_animator.h"

#include <algorithm>
#include <limits>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace SVUserInterface {

int32_t UIAnimState::Hash() {
    if (animationNameHash == -1) animationNameHash = Engine::AnimatorController::StringToHash(animationName);
    return animationNameHash;
}

void UIAnimator::Awake() {
    // An animator set beforehand takes precedence over the one on the object.
    if (!m_animator) m_animator = GetGameObject()->GetComponent<Engine::Animator>();
}

void UIAnimator::Start() {
    // The first drawn frame already shows the state's first pose.
    if (m_useFirstFrameHack)
        if (Engine::Animator* animator = m_animator.Get()) animator->AdvanceBy(0.02f);
}

void UIAnimator::OnEnable() {
    Engine::Animator* animator = m_animator.Get();
    if (!animator) return;
    animator->SetEnabled(m_turnOnAnimatorOnEnable);
    // Replays the active state from the clip time Update last recorded, so the animation continues
    // where it was when the object was disabled.
    if (m_activeUIAnimState >= 0 && m_continueAnimationOnEnable)
        animator->Play(m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].Hash(), m_layer, m_currentClipTime);
}

void UIAnimator::OnDisable() {
    if (Engine::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

// Does nothing, and never calls the given callback, when the animator is missing or disabled, the
// object is inactive, the name is not registered, or checkIsPlayingFirst finds the state already
// playing. Callers must not depend on the callback arriving.
void UIAnimator::PlayAnimation(std::string_view animationName, Callback onFinished, float startTime,
                               bool checkIsPlayingFirst, float crossFade, int layer) {
    Engine::Animator* animator = m_animator.Get();
    if (!animator || !animator->Enabled()) return;
    if (checkIsPlayingFirst && animator->GetCurrentAnimatorStateInfo(layer).IsName(animationName)) return;
    if (!GetGameObject()->ActiveInHierarchy()) return;
    UIAnimState* state = GetAnimStateFromAnimationName(animationName);
    if (!state) return;

    // Kept as an index because a later AddState can move the vector's storage and leave a pointer
    // dangling.
    m_incomingUIAnimState = static_cast<int>(state - m_animStates.data());
    m_animFinishedCallback = std::move(onFinished);  // an earlier pending callback is dropped
    m_startPosition = GetTransform()->LocalPosition();
    m_isOverrideFirstPosition = state->overrideFirstPosition;
    m_isRelativePosition = state->isPositionRelative;
    m_layer = layer;
    // The start time applies only to a direct play, not to a cross-fade.
    if (crossFade > 0.0f) animator->CrossFade(state->Hash(), crossFade);
    else animator->Play(state->Hash(), layer, startTime);
    m_currentClipTime = 0.0f;
    // Until Update sees the state arrive, LateUpdate takes the progress of an override blend as 0
    // and holds the object at its start position.
    m_animStarted = false;
}

bool UIAnimator::HasAnimationStateWithName(std::string_view stateName) const {
    return std::any_of(m_animStates.begin(), m_animStates.end(),
                       [&](const UIAnimState& s) { return s.animationName == stateName; });
}

UIAnimState* UIAnimator::GetAnimStateFromAnimationName(std::string_view animationName) {
    for (UIAnimState& s : m_animStates)
        if (s.animationName == animationName) return &s;
    return nullptr;
}

std::string UIAnimator::GetCurrentAnim() const {
    return m_activeUIAnimState >= 0 ? m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].animationName
                                    : std::string();
}

void UIAnimator::AddState(std::string name) {
    // A name already registered is ignored, so the flags of the existing entry stay in force.
    if (HasAnimationStateWithName(name)) return;
    m_animStates.push_back(UIAnimState{std::move(name)});
}

void UIAnimator::AddState(UIAnimState state) {
    if (HasAnimationStateWithName(state.animationName)) return;
    // A hash that came with the argument may belong to another name, so it is computed afresh.
    state.animationNameHash = -1;
    m_animStates.push_back(std::move(state));
}

void UIAnimator::ChangeAnimaState(int index, std::string animationName) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_animStates.size()) return;
    UIAnimState& state = m_animStates[static_cast<std::size_t>(index)];
    state.animationName = std::move(animationName);
    // Without this reset Hash would go on returning the value for the old name.
    state.animationNameHash = -1;
}

void UIAnimator::SetAnimatorSpeed(float speed) {
    if (Engine::Animator* animator = m_animator.Get()) animator->SetSpeed(speed);
}

void UIAnimator::StopAnimator() {
    if (Engine::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

void UIAnimator::AnimationFinished() {
    // The member is emptied before the call, so a callback that plays another animation can store
    // a new callback without it being wiped afterwards.
    Callback callback = std::move(m_animFinishedCallback);
    m_animFinishedCallback = nullptr;
    if (callback) callback();
}

UIAnimState* UIAnimator::FindByHash(int32_t hash) {
    for (UIAnimState& s : m_animStates)
        if (s.Hash() == hash) return &s;
    return nullptr;
}

// The start position is left alone, so a state the animator entered by itself still uses the one
// from the last play.
void UIAnimator::Enter(UIAnimState* state) {
    m_activeUIAnimState = static_cast<int>(state - m_animStates.data());
    m_isOverrideFirstPosition = state->overrideFirstPosition;
    m_isRelativePosition = state->isPositionRelative;
    m_activeAnimHasFinished = false;
    m_animStarted = true;
}

void UIAnimator::Update() {
    Engine::Animator* animator = m_animator.Get();
    if (!animator) return;
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(m_layer);
    m_currentClipTime = info.normalizedTime;

    if (m_incomingUIAnimState >= 0) {
        UIAnimState& incoming = m_animStates[static_cast<std::size_t>(m_incomingUIAnimState)];
        // The animator can still report the former state after a play. The end is not judged until
        // the requested state is current, or the former state's end would run the new callback.
        if (info.shortNameHash == incoming.Hash()) {
            m_incomingUIAnimState = -1;
            Enter(&incoming);
        }
        return;
    }

    const int32_t activeHash =
        m_activeUIAnimState >= 0 ? m_animStates[static_cast<std::size_t>(m_activeUIAnimState)].Hash() : -1;
    if (!m_activeAnimHasFinished) {
        const auto clips = animator->GetCurrentAnimatorClipInfo(m_layer);
        const bool zeroLength = !clips.empty() && clips.front().clipLength <= std::numeric_limits<float>::denorm_min();
        // The state is over when its clip has no length, when one full pass is done (so a looping
        // state finishes after its first), or when the animator has moved to another state.
        if (zeroLength || info.normalizedTime >= 1.0f || info.shortNameHash != activeHash) {
            m_activeAnimHasFinished = true;
            AnimationFinished();
        }
    }
    // A state the animator entered through its own transitions.
    if (info.shortNameHash != activeHash)
        if (UIAnimState* entered = FindByHash(info.shortNameHash)) Enter(entered);
}

void UIAnimator::LateUpdate() {
    Engine::Animator* animator = m_animator.Get();
    if (!animator) return;
    const std::optional<Engine::Vector3>& animated = animator->AnimatedLocalPosition();
    if (!animated) return;  // nothing posed the object: nothing to anchor
    Engine::Transform* transform = GetTransform();
    if (m_isRelativePosition) {
        // Added to the freshly animated value, not to the current position, so the offset does not
        // build up from frame to frame.
        transform->SetLocalPosition(*animated + m_startPosition);
    } else if (m_isOverrideFirstPosition) {
        const float t = m_animStarted ? std::clamp(animator->GetCurrentAnimatorStateInfo(m_layer).normalizedTime, 0.0f, 1.0f)
                                      : 0.0f;
        // The start position's weight falls from 1 to 0 over the clip. With start x 100, animated
        // x 20 and t 0.25, the result is 20 + 80 * 0.75 = 80; at t 1 it is the animated 20.
        transform->SetLocalPosition(*animated + (m_startPosition - *animated) * (1.0f - t));
    }
}

}  // namespace SVUserInterface
