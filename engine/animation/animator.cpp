/*
 * Runs one small state machine per controller layer. AdvanceBy moves a layer's current state on
 * through AdvanceTime, which fires the events passed; it then either advances a running cross-fade
 * or tests the state's transitions, and ApplyPose writes the resulting local position at the end.
 * Layer states point into the shared controller, and m_layers and m_parameters follow the order of
 * its lists, so SetController rebuilds both together. Event handlers run in the middle of a step
 * and may call back into the animator, so times are written back after a recheck.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace Engine {

namespace {

// Bounds the event loop of one step over a looping clip (a huge step would
// otherwise fire its events millions of times).
constexpr int MAX_CYCLES_PER_STEP = 64;

}  // namespace

void Animator::Awake() { AnimationSystem::Instance().Add(this); }

void Animator::OnDestroy() { AnimationSystem::Instance().Remove(this); }

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    // Tells an AdvanceBy that is running further up the call stack that its layer pointers belong
    // to the old controller.
    ++m_generation;
    m_layers.clear();
    m_parameters.clear();
    if (!m_controller) return;
    for (const AnimatorParameter& p : m_controller->parameters) m_parameters.push_back(p.defaultValue);
    for (const AnimatorLayerData& layer : m_controller->layers) {
        LayerState state;
        // A layer without a default state keeps a null current state: AdvanceBy and ApplyPose pass
        // over it until Play or CrossFade gives it one.
        if (!layer.defaultState.empty()) state.current = layer.FindState(AnimatorController::StringToHash(layer.defaultState));
        m_layers.push_back(state);
    }
}

// A negative layer searches the layers in order and takes the first with the state. A layer given
// by index must exist and hold the state itself; there is no fallback to another one.
int Animator::FindLayer(int32_t stateHash, int layer) const {
    if (!m_controller) return -1;
    if (layer >= 0) {
        if (layer >= static_cast<int>(m_layers.size())) return -1;
        return m_controller->layers[static_cast<std::size_t>(layer)].FindState(stateHash) ? layer : -1;
    }
    for (std::size_t i = 0; i < m_controller->layers.size(); ++i)
        if (m_controller->layers[i].FindState(stateHash)) return static_cast<int>(i);
    return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(AnimatorController::StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    const int index = FindLayer(stateHash, layer);
    if (index < 0) {
        Log::Warning("Animator on '" + Name() + "' has no state " + std::to_string(stateHash));
        return;
    }
    LayerState& state = m_layers[static_cast<std::size_t>(index)];
    state.current = m_controller->layers[static_cast<std::size_t>(index)].FindState(stateHash);
    state.normalizedTime = normalizedTime;
    // Without this the old cross-fade would go on and replace the state just played when it ended.
    state.next = nullptr;
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer) {
    CrossFade(AnimatorController::StringToHash(stateName), normalizedDuration, layer);
}

void Animator::CrossFade(int32_t stateHash, float normalizedDuration, int layer) {
    const int index = FindLayer(stateHash, layer);
    if (index < 0) {
        Log::Warning("Animator on '" + Name() + "' has no state " + std::to_string(stateHash));
        return;
    }
    LayerState& state = m_layers[static_cast<std::size_t>(index)];
    const AnimatorStateData* target = m_controller->layers[static_cast<std::size_t>(index)].FindState(stateHash);
    // The fraction is turned into seconds by the outgoing state's cycle: 0.25 of a 2 second cycle
    // blends for 0.5 seconds. With no current state there is nothing to blend from, so the result
    // is 0 and the state is played at once.
    const float seconds = state.current ? normalizedDuration * state.current->CycleSeconds() : 0.0f;
    if (seconds <= 0.0f) {
        Play(stateHash, index, 0.0f);
        return;
    }
    // A fade already under way is replaced: its target is dropped and the blend restarts from the
    // state that is still current.
    state.next = target;
    state.nextNormalizedTime = 0.0f;
    state.blendSeconds = seconds;
    state.blendElapsed = 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return info;
    const LayerState& state = m_layers[static_cast<std::size_t>(layer)];
    if (!state.current) return info;
    info.shortNameHash = state.current->nameHash;
    info.normalizedTime = state.normalizedTime;
    // A state without a clip reports length 0 here, although its normalised time runs on the 1
    // second unit of CycleSeconds.
    info.length = state.current->length.value_or(0.0f);
    info.loop = state.current->loop;
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
    const LayerState& state = m_layers[static_cast<std::size_t>(layer)];
    if (!state.current || !state.current->length) return {};
    return {AnimatorClipInfo{*state.current->length, 1.0f}};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) && m_layers[static_cast<std::size_t>(layer)].next;
}

bool Animator::HasState(int layer, int32_t stateHash) const { return FindLayer(stateHash, layer) >= 0; }

int Animator::ParameterIndex(std::string_view name) const {
    if (!m_controller) return -1;
    for (std::size_t i = 0; i < m_controller->parameters.size(); ++i)
        if (m_controller->parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::SetParameter(std::string_view name, float value, AnimatorParameterType type) {
    const int index = ParameterIndex(name);
    // Setters must match the declared type: SetFloat on an Int parameter is logged and changes
    // nothing. The getters make no such check.
    if (index < 0 || m_controller->parameters[static_cast<std::size_t>(index)].type != type) {
        Log::Warning("Animator on '" + Name() + "' has no parameter '" + std::string(name) + "' of that type");
        return;
    }
    m_parameters[static_cast<std::size_t>(index)] = value;
}

void Animator::SetFloat(std::string_view name, float value) { SetParameter(name, value, AnimatorParameterType::Float); }
void Animator::SetInteger(std::string_view name, int value) {
    SetParameter(name, static_cast<float>(value), AnimatorParameterType::Int);
}
void Animator::SetBool(std::string_view name, bool value) {
    SetParameter(name, value ? 1.0f : 0.0f, AnimatorParameterType::Bool);
}
void Animator::SetTrigger(std::string_view name) { SetParameter(name, 1.0f, AnimatorParameterType::Trigger); }
void Animator::ResetTrigger(std::string_view name) { SetParameter(name, 0.0f, AnimatorParameterType::Trigger); }

// Reads a parameter of whatever type as its stored float; an unknown name gives 0 without a
// warning, and conditions and speed parameters get that 0 too.
float Animator::GetFloat(std::string_view name) const {
    const int index = ParameterIndex(name);
    return index < 0 ? 0.0f : m_parameters[static_cast<std::size_t>(index)];
}
// Integers are stored as floats, so they are exact up to 16777216 in magnitude; rounding to
// nearest turns a float such as 2.6 into 3.
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }

// Conditions are joined by "and". An empty list holds, which lets a transition with just an exit
// time through.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& c : transition.conditions) {
        const float value = GetFloat(c.parameter);
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If: holds = value != 0.0f; break;
            case ConditionMode::IfNot: holds = value == 0.0f; break;
            case ConditionMode::Greater: holds = value > c.threshold; break;
            case ConditionMode::Less: holds = value < c.threshold; break;
            case ConditionMode::Equals: holds = value == c.threshold; break;
            case ConditionMode::NotEqual: holds = value != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

// Resets the triggers named by the transition being taken; other triggers stay set for later
// transitions.
void Animator::ConsumeTriggers(const AnimatorTransition& transition) {
    for (const AnimatorCondition& c : transition.conditions) {
        const int index = ParameterIndex(c.parameter);
        if (index >= 0 && m_controller->parameters[static_cast<std::size_t>(index)].type == AnimatorParameterType::Trigger)
            m_parameters[static_cast<std::size_t>(index)] = 0.0f;
    }
}

// Fires the events in the half-open span from fromSeconds up to but not including toSeconds, so
// that an event on the border of two steps fires in the later one and not twice. A paused or
// backward step has an empty span and fires nothing.
void Animator::FireEvents(const AnimatorStateData& state, float fromSeconds, float toSeconds) {
    if (state.events.empty() || toSeconds <= fromSeconds) return;
    std::vector<IAnimationEventReceiver*> receivers;
    for (Component* c : GetGameObject()->GetComponents<Component>())
        if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c)) receivers.push_back(r);
    if (receivers.empty()) return;
    auto fire = [&](const AnimationEvent& e) {
        for (IAnimationEventReceiver* r : receivers) r->OnAnimationEvent(e);
    };
    const float length = state.length.value_or(0.0f);
    if (!state.loop || length <= 0.0f) {
        // The time of a state that does not loop keeps growing past its clip, so events already
        // passed are not met again.
        for (const AnimationEvent& e : state.events)
            if (e.time >= fromSeconds && e.time < toSeconds) fire(e);
        return;
    }
    // Times count from the start of the first cycle, so each event is shifted by whole cycles
    // before the test. With length 1 and a step from 0.9 to 2.3, cycles 0 to 2 are visited and an
    // event at 0.25 fires at 1.25 and 2.25; its 0.25 lies before the span.
    const long first = static_cast<long>(std::floor(fromSeconds / length));
    const long last = std::min(static_cast<long>(std::floor(toSeconds / length)), first + MAX_CYCLES_PER_STEP);
    for (long cycle = first; cycle <= last; ++cycle)
        for (const AnimationEvent& e : state.events) {
            const float at = e.time + static_cast<float>(cycle) * length;
            if (at >= fromSeconds && at < toSeconds) fire(e);
        }
}

// Works in clip seconds and returns the new normalised time instead of storing it, as the events
// fired here may change the layer. For a 2 second cycle at speed 1, a step of 0.1 from 0.5 covers
// seconds 1.0 to 1.1 and returns 0.55.
float Animator::AdvanceTime(const AnimatorStateData& state, float normalizedTime, float seconds) {
    float speed = m_speed * state.speed;
    if (!state.speedParameter.empty()) speed *= GetFloat(state.speedParameter);
    const float cycle = state.CycleSeconds();
    const float from = normalizedTime * cycle;
    const float to = from + seconds * speed;
    FireEvents(state, from, to);
    return to / cycle;
}

void Animator::Step(float scaledSeconds, float unscaledSeconds) {
    AdvanceBy(m_updateMode == UpdateMode::UnscaledTime ? unscaledSeconds : scaledSeconds);
}

// Negative steps are ignored, but a step of 0 still tests transitions and applies the pose.
void Animator::AdvanceBy(float seconds) {
    if (!m_controller || seconds < 0.0f) return;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i].current) continue;
        // Event handlers may play other states or swap the controller: a step
        // keeps its result only when the state it advanced is still in place.
        const uint32_t generation = m_generation;
        const AnimatorStateData* current = m_layers[i].current;
        const float currentTime = AdvanceTime(*current, m_layers[i].normalizedTime, seconds);
        // The layers were rebuilt by a handler, so the rest of the step and its pose are given up.
        if (generation != m_generation) return;
        if (m_layers[i].current != current) continue;
        m_layers[i].normalizedTime = currentTime;
        // During a blend both states advance and fire their events, and transitions are not
        // tested. The state blended into has its own transitions tested from the next step on.
        if (const AnimatorStateData* next = m_layers[i].next) {
            const float nextTime = AdvanceTime(*next, m_layers[i].nextNormalizedTime, seconds);
            if (generation != m_generation) return;
            LayerState& layer = m_layers[i];
            if (layer.next != next) continue;
            layer.nextNormalizedTime = nextTime;
            // Blend time counts the step's seconds without the speed factors, so a faster animator
            // does not blend faster.
            layer.blendElapsed += seconds;
            if (layer.blendElapsed >= layer.blendSeconds) {
                layer.current = layer.next;
                layer.normalizedTime = layer.nextNormalizedTime;
                layer.next = nullptr;
            }
            continue;
        }
        LayerState& layer = m_layers[i];
        for (const AnimatorTransition& t : layer.current->transitions) {
            // Normalised time is not wrapped at the end of a loop: an exit time of 0.9 once
            // reached stays reached, at 1.3 as well, and the transition can still be taken when
            // its conditions hold later.
            if (t.exitTime && layer.normalizedTime < *t.exitTime) continue;
            if (!t.exitTime && t.conditions.empty()) continue;  // would fire every frame
            if (!ConditionsHold(t)) continue;
            // Reached after the exit time and all conditions have passed, so a transition that is
            // refused leaves its triggers set.
            ConsumeTriggers(t);
            const AnimatorStateData* target =
                m_controller->layers[i].FindState(AnimatorController::StringToHash(t.to));
            const float blend = t.duration * layer.current->CycleSeconds();
            if (blend <= 0.0f) {
                layer.current = target;
                layer.normalizedTime = 0.0f;
            } else {
                layer.next = target;
                layer.nextNormalizedTime = 0.0f;
                layer.blendSeconds = blend;
                layer.blendElapsed = 0.0f;
            }
            // The first transition that passes wins, so their order in the controller is their
            // priority, and a layer starts at most one per step.
            break;
        }
    }
    ApplyPose();
}

// Samples the layers in order. Layers are not mixed: a later layer with a position curve
// overwrites the position set by an earlier one.
void Animator::ApplyPose() {
    Transform* transform = GetTransform();
    m_posedPosition.reset();
    for (const LayerState& layer : m_layers) {
        if (!layer.current) continue;
        auto sample = [](const AnimatorStateData& s, float normalizedTime) {
            // Looping states wrap, so 2.25 samples at 0.25 of the clip; others are clamped and
            // hold their end pose. Without a clip length the curve is sampled at second 0.
            float t = normalizedTime;
            if (s.loop) t -= std::floor(t);
            else t = std::clamp(t, 0.0f, 1.0f);
            return s.PositionAt(t * s.length.value_or(0.0f));
        };
        std::optional<Vector3> pose = sample(*layer.current, layer.normalizedTime);
        if (layer.next) {
            std::optional<Vector3> target = sample(*layer.next, layer.nextNormalizedTime);
            const float w = layer.blendSeconds > 0.0f ? std::clamp(layer.blendElapsed / layer.blendSeconds, 0.0f, 1.0f) : 1.0f;
            // Blending needs a position on both sides. If just one state has a curve, its position
            // is used at full weight for the whole blend.
            if (pose && target) pose = *pose + (*target - *pose) * w;
            else if (target) pose = target;
        }
        if (pose) {
            transform->SetLocalPosition(*pose);
            m_posedPosition = pose;
        }
    }
}

}  // namespace Engine
