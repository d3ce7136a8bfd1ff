#pragma once
// An animator controller as data: parameters, and layers of states. A state
// has a clip length (or no clip), loops or not, a speed (optionally multiplied
// by a float parameter), timed events that call named handlers on the
// animated object's components, an optional local-position curve, and
// transitions to other states on conditions and/or an exit time.
//
// JSON form (a packaged data asset, Resources::LoadJson):
//   {"parameters": [{"name": "Speed", "type": "Float"|"Int"|"Bool"|"Trigger", "default": 0}],
//    "layers": [{"name": "Base", "defaultState": "Idle", "states": [
//      {"name": "Idle", "length": 1.0, "loop": true, "speed": 1.0, "speedParameter": "Speed",
//       "events": [{"time": 0.5, "function": "Footstep", "string": "", "float": 0, "int": 0}],
//       "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 1, 0]}],
//       "transitions": [{"to": "Walk", "exitTime": 0.9, "duration": 0.1,
//                        "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]}]}]}]}
// A state without "length" has no clip. Event and curve times are in seconds
// of the clip; exit times and transition durations are normalised to the
// source state's length.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

namespace Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;  // ints and bools (0 or 1) as well
};

struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string function;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

struct PositionKey {
    float time = 0.0f;
    Vector3 value{0.0f};
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string to;
    std::optional<float> exitTime;  // normalised; none: conditions alone decide
    float duration = 0.0f;          // normalised to the source state's length
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorStateData {
    std::string name;
    int32_t nameHash = 0;
    std::optional<float> length;  // none: the state has no clip
    bool loop = false;
    float speed = 1.0f;
    std::string speedParameter;
    std::vector<AnimationEvent> events;  // ordered by time
    std::vector<PositionKey> position;   // ordered by time; empty: no curve
    std::vector<AnimatorTransition> transitions;

    // Seconds that one normalised unit of time spans (1 for a state without a
    // clip or with a zero-length clip).
    float CycleSeconds() const { return length && *length > 0.0f ? *length : 1.0f; }
    // The curve's value at `seconds` (linear between keys, held beyond the ends).
    std::optional<Vector3> PositionAt(float seconds) const;
};

struct AnimatorLayerData {
    std::string name;
    std::string defaultState;
    std::vector<AnimatorStateData> states;

    const AnimatorStateData* FindState(int32_t hash) const;
};

class AnimatorController {
public:
    // The engine's hash of a state or parameter name (stable across runs).
    static int32_t StringToHash(std::string_view name);

    // Throws std::runtime_error (or nlohmann's errors) on a malformed document.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& document);
    // The controller at a resource path, or nullptr (logged) when it is missing
    // or malformed.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerData> layers;
};

}  // namespace Engine
