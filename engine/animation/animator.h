#pragma once
// The animation state machine component. It plays the states of its
// controller (see animator_controller.h), one current state per layer, with
// cross-fades, parameter- and exit-time-driven transitions, timed events and
// local-position curves. The engine advances every active animator once per
// frame in the animation phase (after the frame's routines, before the late
// frame), by scaled time, or unscaled time in UnscaledTime mode.
//
// Timed events call OnAnimationEvent on every component of the animated object
// that implements IAnimationEventReceiver, in the order they sit on the object.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator_controller.h"
#include "engine/component.h"

namespace Engine {

// Implemented by components that take the timed events of their object's animator.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

struct AnimatorStateInfo {
    int32_t shortNameHash = 0;
    // Whole cycles plus the fraction of the current one; keeps growing past 1.
    float normalizedTime = 0.0f;
    float length = 0.0f;  // seconds of one cycle
    bool loop = false;
    bool IsName(std::string_view name) const { return AnimatorController::StringToHash(name) == shortNameHash; }
};

struct AnimatorClipInfo {
    float clipLength = 0.0f;
    float weight = 1.0f;
};

class Animator : public AnimatedComponent {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_controller.get(); }

    // Plays the state from `normalizedTime` at once, ending any cross-fade;
    // layer -1 takes the first layer that has the state. Unknown states are
    // logged and ignored.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = 0.0f);
    // Blends into the state over `normalizedDuration` of the current state's
    // cycle; the current state stays current until the blend ends.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1);
    void CrossFade(int32_t stateHash, float normalizedDuration, int layer = -1);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The current state's clip on the layer; empty when the state has no clip.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int32_t stateHash) const;
    int LayerCount() const { return static_cast<int>(m_layers.size()); }

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    UpdateMode GetUpdateMode() const { return m_updateMode; }
    void SetUpdateMode(UpdateMode mode) { m_updateMode = mode; }

    // The local position the last step posed the object at; none when no
    // playing state has a position curve.
    const std::optional<Vector3>& AnimatedLocalPosition() const { return m_posedPosition; }

    // Advances the animator by `seconds` at once (events, transitions, pose).
    void AdvanceBy(float seconds);

    // Called by the engine's animation phase.
    void Step(float scaledSeconds, float unscaledSeconds) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct LayerState {
        const AnimatorStateData* current = nullptr;
        float normalizedTime = 0.0f;
        const AnimatorStateData* next = nullptr;
        float nextNormalizedTime = 0.0f;
        float blendSeconds = 0.0f;
        float blendElapsed = 0.0f;
    };

    int FindLayer(int32_t stateHash, int layer) const;
    int ParameterIndex(std::string_view name) const;
    void SetParameter(std::string_view name, float value, AnimatorParameterType type);
    float AdvanceTime(const AnimatorStateData& state, float normalizedTime, float seconds);
    void FireEvents(const AnimatorStateData& state, float fromSeconds, float toSeconds);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void ConsumeTriggers(const AnimatorTransition& transition);
    void ApplyPose();

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<LayerState> m_layers;
    std::vector<float> m_parameters;
    float m_speed = 1.0f;
    UpdateMode m_updateMode = UpdateMode::Normal;
    uint32_t m_generation = 0;  // changes with every controller
    std::optional<Vector3> m_posedPosition;
};

}  // namespace Engine
