/*
 * Turns a JSON document into the tables of parameters, layers and states that animators play. Load
 * fetches the document and passes it to FromJson, which reads the parameters, then each layer's
 * states through ReadState, and checks that the state names used by defaults and transitions
 * exist. Malformed input throws on the way, and Load turns the exception into a log entry and a
 * null result. At play time states are found by the hash of their name and curves are read through
 * PositionAt.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace Engine {

namespace {

using json = nlohmann::json;

AnimatorParameterType ParameterType(const std::string& name) {
    if (name == "Float") return AnimatorParameterType::Float;
    if (name == "Int") return AnimatorParameterType::Int;
    if (name == "Bool") return AnimatorParameterType::Bool;
    if (name == "Trigger") return AnimatorParameterType::Trigger;
    throw std::runtime_error("unknown parameter type '" + name + "'");
}

ConditionMode Mode(const std::string& name) {
    static const std::pair<const char*, ConditionMode> modes[] = {
        {"If", ConditionMode::If},         {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
        {"Less", ConditionMode::Less},     {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual}};
    for (const auto& [text, mode] : modes)
        if (name == text) return mode;
    throw std::runtime_error("unknown condition mode '" + name + "'");
}

Vector3 ReadVector3(const json& v) {
    if (!v.is_array() || v.size() != 3) throw std::runtime_error("a position value must be [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

AnimatorStateData ReadState(const json& s) {
    AnimatorStateData state;
    state.name = s.at("name").get<std::string>();
    state.nameHash = AnimatorController::StringToHash(state.name);
    if (s.contains("length")) {
        const float length = s["length"].get<float>();
        // The negated test also refuses NaN, which a plain "less than 0" would let through. Zero
        // is accepted.
        if (!(length >= 0.0f)) throw std::runtime_error("state '" + state.name + "' has a negative length");
        state.length = length;
    }
    state.loop = s.value("loop", false);
    state.speed = s.value("speed", 1.0f);
    state.speedParameter = s.value("speedParameter", std::string());
    for (const json& e : s.value("events", json::array())) {
        AnimationEvent event;
        event.time = e.value("time", 0.0f);
        event.function = e.at("function").get<std::string>();
        event.stringParameter = e.value("string", std::string());
        event.floatParameter = e.value("float", 0.0f);
        event.intParameter = e.value("int", 0);
        state.events.push_back(std::move(event));
    }
    // Stable, so events with the same time keep their order in the document and fire in that
    // order.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (const json& k : s.value("position", json::array()))
        state.position.push_back({k.value("time", 0.0f), ReadVector3(k.at("value"))});
    // PositionAt relies on this order; keys with equal times keep their document order, which
    // decides the two sides of a jump.
    std::stable_sort(state.position.begin(), state.position.end(),
                     [](const PositionKey& a, const PositionKey& b) { return a.time < b.time; });
    for (const json& t : s.value("transitions", json::array())) {
        AnimatorTransition transition;
        transition.to = t.at("to").get<std::string>();
        // An explicit null counts as no exit time, the same as leaving the field out.
        if (t.contains("exitTime") && !t["exitTime"].is_null()) transition.exitTime = t["exitTime"].get<float>();
        // A negative duration becomes 0, which makes the switch immediate.
        transition.duration = std::max(0.0f, t.value("duration", 0.0f));
        for (const json& c : t.value("conditions", json::array()))
            transition.conditions.push_back(
                {c.at("parameter").get<std::string>(), Mode(c.value("mode", std::string("If"))), c.value("threshold", 0.0f)});
        state.transitions.push_back(std::move(transition));
    }
    return state;
}

}  // namespace

std::optional<Vector3> AnimatorStateData::PositionAt(float seconds) const {
    if (position.empty()) return std::nullopt;
    if (seconds <= position.front().time) return position.front().value;
    if (seconds >= position.back().time) return position.back().value;
    for (std::size_t i = 1; i < position.size(); ++i) {
        const PositionKey& a = position[i - 1];
        const PositionKey& b = position[i];
        if (seconds <= b.time) {
            // Here seconds lies after a.time and not after b.time, because earlier rounds have
            // ruled out the keys before. With keys at 0.5 and 1.5, second 0.75 gives t = 0.25, a
            // quarter of the way from a to b. Two keys at one time make a jump: the first ends the
            // segment before it, the second starts the one after.
            const float span = b.time - a.time;
            const float t = span > 0.0f ? (seconds - a.time) / span : 1.0f;
            return a.value + (b.value - a.value) * t;
        }
    }
    // A NaN time fails every comparison above and ends up here, at the last key's value.
    return position.back().value;
}

// The pointer leads into the states vector, and animators hold on to it, so the list must not
// change while a controller is in use. If two names share a hash, the first state listed is found.
const AnimatorStateData* AnimatorLayerData::FindState(int32_t hash) const {
    for (const AnimatorStateData& s : states)
        if (s.nameHash == hash) return &s;
    return nullptr;
}

int32_t AnimatorController::StringToHash(std::string_view name) {
    // FNV-1a, 32 bits.
    uint32_t h = 2166136261u;
    // Bytes are taken as unsigned so that characters above 127 hash alike whether or not char is
    // signed; the multiplication wraps modulo 2^32.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const json& document) {
    auto controller = std::make_shared<AnimatorController>();
    for (const json& p : document.value("parameters", json::array())) {
        AnimatorParameter parameter;
        parameter.name = p.at("name").get<std::string>();
        parameter.type = ParameterType(p.value("type", std::string("Float")));
        if (p.contains("default")) {
            const json& d = p["default"];
            // A boolean default is stored as 1 or 0. A trigger with default true therefore starts
            // out set until a transition consumes it or it is reset.
            parameter.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
        }
        controller->parameters.push_back(std::move(parameter));
    }
    for (const json& l : document.value("layers", json::array())) {
        AnimatorLayerData layer;
        layer.name = l.value("name", std::string("Base Layer"));
        for (const json& s : l.value("states", json::array())) layer.states.push_back(ReadState(s));
        // Without a named default the first state listed is used. A layer without states gets an
        // empty name, which passes the check below.
        layer.defaultState = l.value("defaultState", layer.states.empty() ? std::string() : layer.states.front().name);
        if (!layer.defaultState.empty() && !layer.FindState(StringToHash(layer.defaultState)))
            throw std::runtime_error("layer '" + layer.name + "' names a missing default state");
        // Checked after the whole layer is read, since a transition may name a state that comes
        // later in the list. Targets must be in the same layer.
        for (const AnimatorStateData& s : layer.states)
            for (const AnimatorTransition& t : s.transitions)
                if (!layer.FindState(StringToHash(t.to)))
                    throw std::runtime_error("state '" + s.name + "' has a transition to a missing state '" + t.to + "'");
        controller->layers.push_back(std::move(layer));
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    auto document = Resources::LoadJson(path);
    if (!document) {
        Log::Error("Animator controller '" + std::string(path) + "' not found");
        return nullptr;
    }
    try {
        return FromJson(*document);
    } catch (const std::exception& e) {
        Log::Error("Animator controller '" + std::string(path) + "' could not be read: " + e.what());
        return nullptr;
    }
}

}  // namespace Engine
